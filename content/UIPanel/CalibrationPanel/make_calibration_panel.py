#!/usr/bin/env python3
"""Writes CalibrationPanel.json, the timing calibration screen's template, next to this script:
python3 make_calibration_panel.py"""
import json
import os

ids = iter(range(1, 1000))


def rect(pos, size, amin=(0.5, 0.5), amax=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "pivot": [0.5, 0.5], "anchoredPosition": list(pos), "sizeDelta": list(size)}


def image(sprite, color=(1, 1, 1, 1), sliced=True, raycast=True):
    c = {"type": "Image", "sprite": sprite, "color": list(color)}
    if sliced:
        c.update({"imageType": 1, "border": [44, 52, 44, 52], "pixelsPerUnitMultiplier": 1.0})
    if not raycast:
        c["raycastTarget"] = False
    return c


def text(value, size, color=(1, 1, 1, 1), bold=True):
    return {"type": "Text", "text": value, "fontSize": size, "color": list(color), "bold": bold,
            "alignment": 4, "wrap": False, "shadow": True, "outline": 2,
            "outlineColor": [0.05, 0.08, 0.3, 0.35]}


def obj(name, components, children=(), oid=None, active=True):
    o = {"id": oid or next(ids), "name": name, "components": components}
    if not active:
        o["active"] = False
    if children:
        o["children"] = list(children)
    return o


def button(name, label, pos, sprite, handler, width=300):
    return obj(name, [rect(pos, (width, 116)), image(sprite), {"type": "Button", "onClick": [handler]}],
               [obj("Text", [rect((0, 6), (width - 40, 90)), text(label, 40)])])


ROOT, STATUS, OFFSET, PLOT, DOT, START = 900, 901, 902, 903, 904, 905
dots = [obj(f"Dot{i}", [rect((-330 + i * 44, 0), (26, 26)), image("UI/dot", (1, 0.9, 0.4, 1), False, False)],
            active=False) for i in range(16)]
plot = obj("Plot", [rect((0, 20), (760, 300)), image("UI/panel_dark", (1, 1, 1, 0.9), True, False)],
           [obj("Zero", [rect((0, 0), (720, 4)), image("UI/pill", (1, 1, 1, 0.5), False, False)]),
            obj("Late", [rect((-300, 118), (200, 44)), text("late", 28, bold=False)]),
            obj("Early", [rect((-300, -118), (200, 44)), text("early", 28, bold=False)]),
            obj("Dots", [rect((0, 0), (720, 280))], dots, oid=DOT)], oid=PLOT)
root = obj("root", [rect((0, 0), (0, 0), (0, 0), (1, 1))], [
    obj("Title", [rect((0, 486), (460, 108)), image("UI/btn_blue", raycast=False)],
        [obj("Text", [rect((0, 6), (420, 80)), text("Timing", 46)])]),
    obj("Offset", [rect((0, 330), (900, 70)), text("Audio offset +0 ms", 44)], oid=OFFSET),
    obj("Status", [rect((0, 250), (900, 60)), text("Tap Start, then tap along with 16 clicks", 32,
                                                     bold=False)], oid=STATUS),
    plot,
    button("StartBtn", "Start", (0, -260), "UI/btn_green", "onStartClick", 420),
    button("ResetBtn", "Reset", (-170, -420), "UI/btn_orange", "onResetClick"),
    button("CloseBtn", "Close", (170, -420), "UI/btn_blue", "onCloseClick"),
], oid=ROOT)
panel = obj("CalibrationPanel", [
    rect((0, 0), (0, 0), (0, 0), (1, 1)),
    {"type": "CalibrationPanel", "root": ROOT, "Status": STATUS, "Offset": OFFSET, "Dots": DOT},
], [obj("Mask", [rect((0, 0), (0, 0), (0, 0), (1, 1)), image("UI/panel_dark", (0, 0, 0, 0.75), False)]),
    root], active=False)

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "CalibrationPanel.json"), "w") as f:
    json.dump({"objects": [panel]}, f, indent=1)
    f.write("\n")

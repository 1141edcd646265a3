#!/usr/bin/env python3
"""Writes CalibrationPanel.json, the timing calibration screen's template, next to this script:
python3 make_calibration_panel.py

The settings panel's look: a dimmed screen, a white board with the blue title and the round close
button; on it the audio offset, the measured tap error as a number, a small dark plot of the
taps (late above the line, early below) and the Start and Reset buttons."""
import json
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../Lang"))
import lang  # noqa: E402  the interface table: texts become "@key"


ids = iter(range(1, 1000))

INK = (0.16, 0.2, 0.4, 1)     # board text
SOFT = (0.42, 0.45, 0.6, 1)   # secondary board text
ACCENT = (0.23, 0.45, 0.9, 1)


def rect(pos, size, amin=(0.5, 0.5), amax=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "pivot": [0.5, 0.5], "anchoredPosition": list(pos), "sizeDelta": list(size)}


def image(sprite, color=(1, 1, 1, 1), border=None, raycast=True, ppu=1.0):
    c = {"type": "Image", "sprite": sprite, "color": list(color)}
    if border:
        c.update({"imageType": 1, "border": list(border), "pixelsPerUnitMultiplier": ppu})
    if not raycast:
        c["raycastTarget"] = False
    return c


def label(value, size, color=(1, 1, 1, 1), bold=True, outline=True):
    t = {"type": "Text", "text": value, "fontSize": size, "color": list(color), "bold": bold,
         "alignment": 4, "wrap": False, "shadow": outline}
    if outline:
        t.update({"outline": 2, "outlineColor": [0.05, 0.08, 0.3, 0.35]})
    return t


def obj(name, components, children=(), oid=None, active=True):
    o = {"id": oid or next(ids), "name": name, "components": components}
    if not active:
        o["active"] = False
    if children:
        o["children"] = list(children)
    return o


BUTTON = (44, 52, 44, 52)


def button(name, text, pos, sprite, handler, width=540):
    return obj(name, [rect(pos, (width, 116)), image(sprite, border=BUTTON),
                      {"type": "Button", "onClick": [handler]}],
               [obj("Text", [rect((0, 6), (width - 40, 90)), label(text, 42)])])


ROOT, STATUS, OFFSET, DOTS, ERROR = 900, 901, 902, 904, 906
PLOT_W, PLOT_H = 520, 250
DOTS_W = PLOT_W - 90  # the labels keep the left of the plot
dots = [obj(f"Dot{i}", [rect((-DOTS_W / 2 + (i + 0.5) * DOTS_W / 16, 0), (22, 22)),
                        image("UI/dot", (1, 0.84, 0.3, 1), raycast=False)], active=False)
        for i in range(16)]
plot = obj("Plot", [rect((0, -20), (PLOT_W + 40, PLOT_H + 30)),
                    image("UI/panel_dark", border=(56, 56, 56, 56), raycast=False, ppu=2.0)],
           [obj("Zero", [rect((0, 0), (PLOT_W, 3)), image("", (1, 1, 1, 0.35), raycast=False)]),
            obj("Late", [rect((-PLOT_W / 2 + 36, PLOT_H / 2 - 20), (80, 30)),
                         label("late", 22, (1, 1, 1, 0.7), False, False)]),
            obj("Early", [rect((-PLOT_W / 2 + 36, -PLOT_H / 2 + 20), (80, 30)),
                          label("early", 22, (1, 1, 1, 0.7), False, False)]),
            obj("Dots", [rect((40, 0), (DOTS_W, PLOT_H))], dots, oid=DOTS)])
root = obj("root", [rect((0, -10), (620, 1000)), image("UI/panel", border=(56, 56, 56, 56))], [
    obj("Title", [rect((0, 496), (460, 108)), image("UI/btn_blue", border=BUTTON, raycast=False)],
        [obj("Text", [rect((0, 6), (420, 80)), label("Timing", 46)])]),
    obj("Offset", [rect((0, 370), (560, 56)), label("Audio offset +0 ms", 38, INK, True, False)],
        oid=OFFSET),
    obj("ErrorLabel", [rect((0, 300), (560, 36)), label("Median tap error", 26, SOFT, False, False)]),
    obj("Error", [rect((0, 236), (560, 84)), label("--", 72, ACCENT, True, False)], oid=ERROR),
    obj("Status", [rect((0, 160), (560, 44)),
                   label("Tap Start, then tap along with 16 clicks", 26, SOFT, False, False)],
        oid=STATUS),
    plot,
    button("StartBtn", "Start", (0, -250), "UI/btn_green", "onStartClick"),
    button("ResetBtn", "Reset", (0, -390), "UI/btn_orange", "onResetClick"),
    obj("CloseBtn", [rect((280, 470), (96, 96)), image("UI/btn_close"),
                     {"type": "Button", "onClick": ["onCloseClick"]}]),
], oid=ROOT)
panel = obj("CalibrationPanel", [
    rect((0, 0), (0, 0), (0, 0), (1, 1)),
    {"type": "CalibrationPanel", "root": ROOT, "Status": STATUS, "Offset": OFFSET, "Dots": DOTS,
     "Error": ERROR},
], [obj("Mask", [rect((0, 0), (0, 0), (0, 0), (1, 1)), image("", (0.04, 0.05, 0.16, 0.72))]),
    root], active=False)

lang.use_table(panel, "calibration")
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "CalibrationPanel.json"), "w") as f:
    json.dump({"objects": [panel]}, f, indent=1)
    f.write("\n")

#!/usr/bin/env python3
"""Writes UIPanel/PausePanel/PausePanel.json: the corner pause button of a run, the held run's
panel (Resume, Restart, Home) and the count-in's number. Run: python3 make_pause_panel.py"""
import json
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../Lang"))
import lang  # noqa: E402  the interface table: texts become "@key"


HERE = os.path.dirname(os.path.abspath(__file__))
_ids = [2000]


def new_id():
    _ids[0] += 1
    return _ids[0]


def rect(pos=(0, 0), size=(100, 100), anchor=None, stretch=False):
    r = {"type": "RectTransform", "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if anchor:
        r.update({"anchorMin": list(anchor), "anchorMax": list(anchor)})
    if stretch:
        r.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})
    return r


def node(name, comps, children=(), oid=None, active=True, **kw):
    o = {"id": oid or new_id(), "name": name, "components": [rect(**kw)] + comps}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def image(sprite, color=None, sliced=None, raycast=True):
    c = {"type": "Image", "sprite": sprite, "raycastTarget": raycast}
    if color:
        c["color"] = color
    if sliced:
        c.update({"imageType": 1, "border": sliced})
    return c


def text(s, size, color=(1, 1, 1, 1), **kw):
    c = {"type": "Text", "text": s, "fontSize": size, "color": list(color), "bold": True,
         "raycastTarget": False}
    c.update(kw)
    return c


def button(handler):
    return {"type": "Button", "onClick": [handler]}


def wide_button(name, sprite, icon, caption, handler, y):
    return node(name, [image("UI/" + sprite, sliced=[44, 52, 44, 52]), button(handler)], [
        node("Icon", [image("UI/" + icon, raycast=False)], pos=(-130, 6), size=(60, 60)),
        node("Text", [text(caption, 44, shadow=True)], pos=(30, 6), size=(260, 90)),
    ], pos=(0, y), size=(400, 116))


ids = {k: new_id() for k in ("btn", "menu", "count", "root")}
pause_btn = node("PauseBtn", [image("UI/btn_grey", [1, 1, 1, 0.85], [44, 52, 44, 52]),
                              button("onPauseBtnClick")],
                 [node("Icon", [image("UI/icon_pause", raycast=False)], pos=(0, 4), size=(54, 54))],
                 oid=ids["btn"], active=False, pos=(70, -70), size=(96, 96), anchor=(0, 1))
card = node("root", [image("UI/panel", sliced=[48, 48, 48, 48])], [
    node("ribbon", [image("UI/ribbon_blue", raycast=False)],
         [node("Text", [text("Paused", 44, shadow=True)], pos=(0, 8), size=(420, 70))],
         pos=(0, 280), size=(480, 110)),
    wide_button("ResumeBtn", "btn_green", "icon_play", "Resume", "onResumeBtnClick", 110),
    wide_button("RestartBtn", "btn_blue", "icon_retry", "Restart", "onRestartBtnClick", -30),
    wide_button("HomeBtn", "btn_orange", "icon_home", "Home", "onHomeBtnClick", -170),
], oid=ids["root"], size=(560, 600))
# A tap beside the card resumes too, as a tap on a held run always did.
menu = node("Menu", [], [node("shade", [image("UI/shade"), button("onResumeBtnClick")],
                              stretch=True), card],
            oid=ids["menu"], active=False, stretch=True)
count = node("Count", [text("3", 220, outline=4, outlineColor=[0.1, 0.08, 0.3, 0.5], shadow=True,
                            wrap=False)],
             oid=ids["count"], active=False, pos=(0, 120), size=(320, 300))
top = node("PausePanel", [{"type": "PausePanel", "PauseBtn": ids["btn"], "Menu": ids["menu"],
                           "Count": ids["count"], "root": ids["root"]}],
           [pause_btn, menu, count], stretch=True)
folder = os.path.join(HERE, "PausePanel")
os.makedirs(folder, exist_ok=True)
lang.use_table(top, "pause")
with open(os.path.join(folder, "PausePanel.json"), "w") as f:
    json.dump({"objects": [top]}, f, indent=1)
    f.write("\n")

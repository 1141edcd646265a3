#!/usr/bin/env python3
"""Writes MyMusicPanel.json, the My music page's template, next to this script:
python3 make_my_music_panel.py

The settings panel's look: a dimmed screen, a white board with the blue title and the round close
button; on it the folder being listed (tabs: the music folder, the chosen one, the imported songs), six rows
of song files with a pager, the three difficulties, the button that makes the level, and the
import's progress bar with its stage and a Cancel button, and a line for tips and errors."""
import json
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../Lang"))
import lang  # noqa: E402  the interface table: texts become "@key"

ids = iter(range(1, 1000))

INK = (0.16, 0.2, 0.4, 1)     # board text
SOFT = (0.42, 0.45, 0.6, 1)   # secondary board text
ROWS = 6


def rect(pos, size, amin=(0.5, 0.5), amax=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "pivot": [0.5, 0.5], "anchoredPosition": list(pos), "sizeDelta": list(size)}


def image(sprite, color=(1, 1, 1, 1), border=None, raycast=True, ppu=1.0, **kw):
    c = {"type": "Image", "sprite": sprite, "color": list(color)}
    if border:
        c.update({"imageType": 1, "border": list(border), "pixelsPerUnitMultiplier": ppu})
    if not raycast:
        c["raycastTarget"] = False
    c.update(kw)
    return c


def label(value, size, color=(1, 1, 1, 1), bold=True, outline=True, alignment=4):
    t = {"type": "Text", "text": value, "fontSize": size, "color": list(color), "bold": bold,
         "alignment": alignment, "wrap": False, "shadow": outline, "raycastTarget": False}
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


def button(name, text, pos, sprite, handler, width=540, height=116, size=42, oid=None):
    return obj(name, [rect(pos, (width, height)), image(sprite, border=BUTTON),
                      {"type": "Button", "onClick": [handler]}],
               [obj("Text", [rect((0, 6), (width - 40, height - 26)), label(text, size)])], oid=oid)


ROOT, FOLDER, LIST, PAGE, DIFF, IMPORT, PROGRESS, STATUS = 900, 901, 902, 903, 904, 905, 906, 907
REMOVE = 908

rows = []
for i in range(ROWS):
    rows.append(obj(f"Row{i}", [rect((0, 175 - i * 70), (560, 62)),
                                image("UI/btn_grey", border=BUTTON, ppu=2.0),
                                {"type": "Button", "onClick": [f"onRowClick:{i}"]}],
                    [obj("Text", [rect((0, 3), (510, 52)), label("", 28, alignment=3)])],
                    active=False))
song_list = obj("List", [rect((0, 80), (580, 440))], rows + [
    obj("Empty", [rect((0, 40), (560, 120)), label("", 28, SOFT, False, False)], active=False),
    button("PrevBtn", "<", (-220, -200), "UI/btn_grey", "onPageClick:-1", 96, 80, 40),
    obj("PageText", [rect((0, -200), (240, 60)), label("1/1", 30, SOFT, False, False)], oid=PAGE),
    button("NextBtn", ">", (220, -200), "UI/btn_grey", "onPageClick:1", 96, 80, 40),
], oid=LIST)

tabs = obj("Folder", [rect((0, 405), (580, 110))], [
    button("MusicTab", "Music", (-195, 20), "UI/btn_blue", "onFolderClick:music", 186, 80, 30),
    button("ChosenTab", "Chosen folder", (0, 20), "UI/btn_grey", "onFolderClick:chosen", 186, 80,
           24),
    button("ImportsTab", "Imported", (195, 20), "UI/btn_grey", "onFolderClick:imports", 186, 80,
           30),
    obj("Path", [rect((0, -42), (560, 36)), label("", 22, SOFT, False, False)]),
], oid=FOLDER)

difficulty = obj("Difficulty", [rect((0, -200), (580, 90))], [
    button("easy", "Easy", (-190, 0), "UI/btn_grey", "onDifficultyClick:easy", 180, 84, 34),
    button("normal", "Normal", (0, 0), "UI/btn_orange", "onDifficultyClick:normal", 180, 84, 34),
    button("hard", "Hard", (190, 0), "UI/btn_grey", "onDifficultyClick:hard", 180, 84, 34),
], oid=DIFF)

progress = obj("Progress", [rect((0, -330), (580, 130))], [
    obj("Bar", [rect((-70, 22), (420, 40)), image("UI/pill", (0.2, 0.22, 0.4, 0.35),
                                                   border=(20, 20, 20, 20), raycast=False)],
        [obj("Fill", [rect((0, 0), (412, 32)),
                      image("", (0.49, 0.88, 0.35, 1), raycast=False, imageType=3,
                            fillMethod=0, fillOrigin=0, fillAmount=0.0)])]),
    button("CancelBtn", "Cancel", (215, 22), "UI/btn_orange", "onCancelClick", 150, 76, 30),
    obj("Stage", [rect((0, -36), (560, 40)), label("", 26, SOFT, False, False)]),
], oid=PROGRESS, active=False)

root = obj("root", [rect((0, -10), (640, 1140)), image("UI/panel", border=(56, 56, 56, 56))], [
    obj("Title", [rect((0, 566), (460, 108)), image("UI/btn_blue", border=BUTTON, raycast=False)],
        [obj("Text", [rect((0, 6), (420, 80)), label("My music", 46)])]),
    tabs, song_list, difficulty,
    button("ImportBtn", "Make the level", (0, -330), "UI/btn_green", "onImportClick", 480, 112, 40,
           oid=IMPORT),
    # The imported tab's button in the same place; it asks before it removes.
    obj("RemoveBtn", [rect((0, -330), (480, 112)), image("UI/btn_orange", border=BUTTON),
                      {"type": "Button", "onClick": ["onRemoveClick"]}],
        [obj("Text", [rect((0, 6), (440, 86)), label("Remove", 40)])], oid=REMOVE, active=False),
    progress,
    obj("Status", [rect((0, -440), (580, 80)), label("", 26, INK, False, False)], oid=STATUS),
    obj("CloseBtn", [rect((290, 540), (96, 96)), image("UI/btn_close"),
                     {"type": "Button", "onClick": ["onCloseClick"]}]),
], oid=ROOT)
panel = obj("MyMusicPanel", [
    rect((0, 0), (0, 0), (0, 0), (1, 1)),
    {"type": "MyMusicPanel", "root": ROOT, "Folder": FOLDER, "List": LIST, "PageText": PAGE,
     "Difficulty": DIFF, "ImportBtn": IMPORT, "RemoveBtn": REMOVE, "Progress": PROGRESS,
     "Status": STATUS},
], [obj("Mask", [rect((0, 0), (0, 0), (0, 0), (1, 1)), image("", (0.04, 0.05, 0.16, 0.72))]),
    root], active=False)

lang.use_table(panel, "mymusic")
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "MyMusicPanel.json"), "w") as f:
    json.dump({"objects": [panel]}, f, indent=1)
    f.write("\n")

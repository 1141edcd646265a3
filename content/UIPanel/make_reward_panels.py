#!/usr/bin/env python3
"""Writes the templates of the reward panels (SignPanel, DialPanel, SkinPanel, AchievePanel)
as UIPanel/<Name>/<Name>.json. Child names and order are the ones the panels look up.
Run: python3 make_reward_panels.py  (writes next to this script)
"""
import json
import math
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../Lang"))
import lang  # noqa: E402  the interface table: texts become "@key"


HERE = os.path.dirname(os.path.abspath(__file__))
_next_id = [1000]

WHITE = [1, 1, 1, 1]
INK = [0.17, 0.2, 0.36, 1]
GOLD = [1, 0.84, 0.3, 1]
ON = [26 / 255, 144 / 255, 122 / 255, 1]


def new_id():
    _next_id[0] += 1
    return _next_id[0]


def rect(pos=(0, 0), size=(100, 100), stretch=False, anchor=None, pivot=None):
    r = {"type": "RectTransform", "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if stretch:
        r.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})
    if anchor:
        r.update({"anchorMin": list(anchor), "anchorMax": list(anchor)})
    if pivot:
        r["pivot"] = list(pivot)
    return r


def node(name, pos=(0, 0), size=(100, 100), comps=(), children=(), active=True, oid=None,
         stretch=False, anchor=None, pivot=None):
    o = {"name": name, "components": [rect(pos, size, stretch, anchor, pivot)] + list(comps)}
    if oid is not None:
        o["id"] = oid
    if not active:
        o["active"] = False
    if children:
        o["children"] = list(children)
    return o


def image(sprite, color=None, sliced=None, raycast=None, native=False):
    c = {"type": "Image", "sprite": sprite}
    if color:
        c["color"] = color
    if sliced:
        c["imageType"] = 1
        c["border"] = sliced
    if raycast is not None:
        c["raycastTarget"] = raycast
    if native:
        c["preserveAspect"] = True
    return c


def text(s, size=30, color=None, bold=False, outline=0, shadow=False, align=None):
    c = {"type": "Text", "text": s, "fontSize": size, "bold": bold}
    if color:
        c["color"] = color
    if outline:
        c["outline"] = outline
    if shadow:
        c["shadow"] = True
    if align is not None:
        c["alignment"] = align
    return c


def button(handler, interactable=True):
    c = {"type": "Button", "onClick": [handler] if handler else []}
    if not interactable:
        c["interactable"] = False
    return c


def label(name, s, pos=(0, 0), size=(300, 60), font=30, color=None, bold=True, outline=0,
          shadow=False, active=True, align=None):
    return node(name, pos, size, [text(s, font, color, bold, outline, shadow, align)],
                active=active)


def fancy_button(name, sprite, handler, pos, size, caption, font=40, oid=None, extra=()):
    kids = [label("Text", caption, (0, 6), (size[0] - 30, size[1] - 20), font, WHITE, True,
                  shadow=True)] if caption else []
    kids += list(extra)
    return node(name, pos, size,
                [image("UI/" + sprite, sliced=[44, 52, 44, 52]), button(handler)], kids,
                oid=oid)


def counters(y=-70):
    """The top bar: power, diamond, heart; the number is each node's second child. Placed as
    the main panel places its own, so the user-data bar's energy pill sits over the first."""
    def one(name, icon, handler, x):
        small = name == "power"
        # The main panel's look exactly: where both show, they show as one.
        return node(name, (x, y), (190, 64), [image("UI/pill", sliced=[30, 30, 30, 30]),
                                              button(handler)],
                    [node("icon", (-62, 0) if small else (-80, 2), (62, 62) if small else (72, 72),
                          [image("UI/" + icon, raycast=False)]),
                     label("Text", "0", (20, 0), (120, 60), 36, WHITE, True),
                     node("Plus", (70, 0) if small else (86, 0), (40, 40) if small else (44, 44),
                          [image("UI/dot", [0.486, 0.878, 0.353, 1], raycast=False)],
                          [label("t", "+", (0, 0), (40, 40), 34, WHITE, True)])],
                    anchor=(0.5, 1))
    return [one("power", "icon_energy", "onPowerBtnCiick", -225),
            one("diamond", "icon_gem", "onDiamondBtnCiick", 0),
            one("heart", "icon_heart", "onLifeBtnCiick", 225)]


def shade(name="shade"):
    return node(name, stretch=True, comps=[image("UI/shade", raycast=True)])


def anim(clips, default):
    return {"type": "Animator", "controller": json.dumps({"clips": clips}),
            "defaultState": default}


def write(name, top):
    folder = os.path.join(HERE, name)
    os.makedirs(folder, exist_ok=True)
    lang.use_table(top, lang.panel_name(name))
    with open(os.path.join(folder, name + ".json"), "w") as f:
        json.dump({"objects": [top]}, f, indent=1)
        f.write("\n")


# ----------------------------------------------------------------------------------------- sign

PULSE = [{"name": "loop", "length": 1.2, "loop": True,
          "curves": [{"path": "", "property": "localScale",
                      "keys": [[0, 1, 1, 1], [0.6, 1.06, 1.06, 1], [1.2, 1, 1, 1]]}]},
         {"name": "stop", "length": 0.3, "loop": False,
          "curves": [{"path": "", "property": "localScale",
                      "keys": [[0, 1.12, 1.12, 1], [0.3, 1, 1, 1]]}]}]

REWARD_ICON = {0: "icon_infinite", 1: "icon_gem", 2: "icon_energy", 3: "icon_heart"}


def reward_text(kind, count):
    return "%d min" % count if kind == 0 else "x%d" % count


def day_node(i, kind, count, pos, size, bonus=None):
    big = i == 6
    w, h = size
    frame = node("frame", (0, 0), size,
                 [image("UI/sign_day7" if big else "UI/sign_day", sliced=[40, 60, 40, 40])],
                 [node("highlight", (0, 0), (w + 30, h + 30),
                       [image("UI/sign_today", sliced=[50, 50, 50, 50], raycast=False),
                        anim(PULSE, "loop")], active=False)])
    icon_x = -150 if big else 0
    kids = [frame,
            label("day", "Day %d" % (i + 1), (0, h / 2 - 30), (w - 20, 44), 28, WHITE, True),
            node("icon", (icon_x, -6), (86, 86), [image("UI/" + REWARD_ICON[kind],
                                                        raycast=False)]),
            label("num", reward_text(kind, count), (icon_x, -h / 2 + 36), (160, 44), 30, INK,
                  True),
            node("claimed", (0, 0), size, [image("UI/sign_day7" if big else "UI/sign_day",
                                                 color=[0.55, 0.58, 0.7, 0.6],
                                                 sliced=[40, 60, 40, 40], raycast=False)],
                 [node("check", (0, 0), (96, 96), [image("UI/sign_check", raycast=False)])],
                 active=False),
            node("burst", (0, 0), (w + 120, w + 120), [image("UI/sign_burst", raycast=False)],
                 active=False)]
    if bonus:
        kids.append(node("bonus", (80, -6), (330, 110), [], bonus))
    return node("Day%d" % (i + 1), pos, size, [], kids)


def calendar(name, draws, bonus, oid, active):
    days = []
    for i, (kind, count) in enumerate(draws[:6]):
        col, row = i % 3, i // 3
        days.append(day_node(i, kind, count, (-205 + 205 * col, 235 - 255 * row), (185, 230)))
    days.append(day_node(6, draws[6][0], draws[6][1], (0, -265), (595, 210), bonus))
    footer = node("footer", (0, -395), (260, 50), [image("UI/pill", sliced=[25, 25, 25, 25])],
                  [label("count", "0/7", (0, 0), (240, 48), 30, WHITE, True, shadow=True)])
    return node(name, (0, 40), (620, 900), [], days + [footer], oid=oid, active=active)


def sign_panel():
    first = [(0, 5), (1, 50), (3, 1), (2, 10), (1, 50), (3, 2), (1, 50)]
    later = [(2, 10), (1, 50), (3, 1), (0, 5), (1, 50), (3, 2), (2, 10)]
    bonus1 = [node("skin", (-40, 0), (110, 110), [image("UI/skin_Panda", raycast=False)]),
              label("Text", "+ Panda skin", (90, 0), (210, 60), 30, [0.85, 0.35, 0.0, 1],
                    True)]
    bonus2 = [node("gem", (-40, 0), (90, 90), [image("UI/icon_gem", raycast=False)]),
              label("Text", "+100", (70, 0), (160, 60), 38, [0.85, 0.35, 0.0, 1], True)]
    ids = {k: new_id() for k in ("root", "items1", "items2", "claim", "double", "extra")}
    extra = node("ExtraDraw", stretch=True, oid=ids["extra"], active=False, children=[
        shade("bg"),
        node("box", (0, 0), (560, 620), [image("UI/panel", sliced=[48, 48, 48, 48])], [
            node("ribbon", (0, 290), (480, 120), [image("UI/ribbon_orange")],
                 [label("Text", "New skin!", (0, 8), (420, 70), 46, WHITE, True, shadow=True)]),
            node("glow", (0, 60), (380, 380), [image("UI/glow", color=[1, 0.9, 0.5, 0.9],
                                                     raycast=False)]),
            node("skin", (0, 60), (260, 260), [image("UI/skin_Panda", raycast=False)]),
            label("name", "Panda", (0, -110), (400, 60), 40, INK, True),
            fancy_button("useSkinBtn", "btn_green", "OnUseSkinBtnClick", (0, -220), (320, 120),
                         "Use it")])])
    # Clear of the currency bar above it.
    root = node("root", (0, -55), (660, 1050), [image("UI/panel", sliced=[48, 48, 48, 48])], [
        node("ribbon", (0, 500), (480, 120), [image("UI/ribbon_blue")],
             [label("Text", "Daily Rewards", (0, 8), (420, 70), 44, WHITE, True, shadow=True)]),
        calendar("Items1", first, bonus1, ids["items1"], True),
        calendar("Items2", later, bonus2, ids["items2"], False),
        fancy_button("ClaimBtn", "btn_green", "OnClaimBtnClick", (-150, -462), (270, 116),
                     "Claim", oid=ids["claim"]),
        fancy_button("DoubleBtn", "btn_orange", "OnDoubleBtnClick", (150, -462), (270, 116),
                     None, oid=ids["double"], extra=[
                         node("video", (-62, 6), (70, 54), [image("UI/icon_video",
                                                                  raycast=False)]),
                         label("Text", "x2", (30, 6), (120, 80), 46, WHITE, True,
                               shadow=True)])], oid=ids["root"])
    top = node("SignPanel", stretch=True, comps=[
        {"type": "SignPanel", "root": ids["root"], "Items1": ids["items1"],
         "Items2": ids["items2"], "ClaimBtn": ids["claim"], "DoubleBtn": ids["double"],
         "ExtraDraw": ids["extra"]}], children=[shade(), root] + counters() + [extra])
    top["active"] = False
    write("SignPanel", top)


# ----------------------------------------------------------------------------------------- dial

PRIZES = [("icon_energy", "x10"), ("icon_heart", "x1"), ("icon_gem", "x30"),
          ("icon_energy", "x15"), ("icon_gem", "x40"), ("icon_map", "City"),
          ("icon_energy", "x5"), ("icon_gem", "x20")]

WIN = [{"name": "win", "length": 0.8, "loop": False,
        "curves": [{"path": "", "property": "localScale",
                    "keys": [[0, 0.2, 0.2, 1], [0.35, 1.25, 1.25, 1], [0.55, 0.92, 0.92, 1],
                             [0.8, 1, 1, 1]]}]},
       {"name": "idle", "length": 2, "loop": True,
        "curves": [{"path": "", "property": "localScale",
                    "keys": [[0, 1, 1, 1], [1, 1.05, 1.05, 1], [2, 1, 1, 1]]}]}]


def dial_panel():
    ids = {k: new_id() for k in ("root", "tips", "map", "spin", "close")}
    light_ids = [new_id() for _ in range(8)]
    segs = []
    for i, (icon, amount) in enumerate(PRIZES):
        a = math.radians(45 * i)
        x, y = 185 * math.sin(a), 185 * math.cos(a)
        segs.append(node("seg%d" % i, (round(x, 1), round(y, 1)), (120, 140), [], [
            node("icon", (0, 18), (76, 76), [image("UI/" + icon, raycast=False)]),
            label("num", amount, (0, -42), (120, 44), 30, WHITE, True, outline=2)]))
    lights = [node("light%d" % i, (0, 0), (600, 600),
                   [image("UI/dial_light%d" % i, raycast=False)], active=False,
                   oid=light_ids[i]) for i in range(8)]
    wheel = node("wheel", (0, 110), (600, 600), [image("UI/dial_wheel", raycast=False)],
                 segs + [node("sequins", stretch=True, children=lights),
                         node("hub", (0, 0), (150, 150), [image("UI/dial_hub", raycast=False)],
                              [label("Text", "GO", (0, 2), (120, 60), 40, WHITE, True,
                                     shadow=True)]),
                         node("pointer", (0, 300), (80, 100), [image("UI/dial_pointer",
                                                                      raycast=False)])])
    spin = node("spinBtn", (0, -390), (340, 130),
                [image("UI/btn_white", sliced=[44, 52, 44, 52]), button("onSpinBtnClic")], [
                    node("free", (0, 6), (300, 90), [text("Free Spin", 44, ON, True)]),
                    node("ad", (0, 6), (300, 90), [], [
                        label("Text", "Spin", (-20, 14), (160, 56), 42, ON, True),
                        label("num", "5", (-20, -26), (160, 40), 26, ON, True),
                        node("video", (90, 0), (70, 54), [image("UI/icon_video",
                                                               color=[0.1, 0.56, 0.48, 1],
                                                               raycast=False)])],
                         active=False)], oid=ids["spin"])
    mapdraw = node("mapDraw", stretch=True, oid=ids["map"], active=False, children=[
        shade("bg"),
        node("box", (0, 0), (560, 640), [image("UI/panel", sliced=[48, 48, 48, 48])], [
            node("ribbon", (0, 300), (480, 120), [image("UI/ribbon_orange")],
                 [label("Text", "New level!", (0, 8), (420, 70), 46, WHITE, True,
                        shadow=True)]),
            node("anim", (0, 80), (240, 240), [image("UI/icon_map", raycast=False),
                                               anim(WIN, "idle")]),
            label("name", "City", (0, -90), (400, 64), 48, INK, True),
            label("tip", "The level City is open to play", (0, -145), (480, 50), 28, INK),
            fancy_button("backBtn", "btn_blue", "onBackBtnClick", (-125, -240), (220, 110),
                         "Later", 36),
            fancy_button("playBtn", "btn_green", "onPlayBtnClick:3", (125, -240), (220, 110),
                         "Play", 36)])])
    root = node("root", (0, -30), (660, 1080), [image("UI/panel", sliced=[48, 48, 48, 48])], [
        node("ribbon", (0, 520), (480, 120), [image("UI/ribbon_orange")],
             [label("Text", "Lucky Wheel", (0, 8), (420, 70), 44, WHITE, True, shadow=True)]),
        wheel,
        node("tipsTxt", (0, -245), (600, 60), [text("Free spin once a day!", 32, INK, True)],
             oid=ids["tips"]),
        spin,
        node("closeBtn", (290, 500), (84, 84), [image("UI/icon_close"), button("HidePanel")],
             oid=ids["close"])], oid=ids["root"])
    top = node("DialPanel", stretch=True, comps=[
        {"type": "DialPanel", "root": ids["root"], "sequins": light_ids, "tipsTxt": ids["tips"],
         "_mapDraw": ids["map"], "spinBtn": ids["spin"], "closeBtn": ids["close"]}],
        children=[shade(), root] + counters() + [mapdraw])
    top["active"] = False
    write("DialPanel", top)


# ----------------------------------------------------------------------------------------- skin

SKINS = ["Common", "Basketball", "Brush", "Cat", "Cloud", "Fish", "Hat", "Rubik", "Panda", "Pika",
         "Plane", "Summer", "Football", "Rabbit", "Rocket", "Skateboard"]
NORMAL = [0, 1, 2, 3, 6, 7, 9, 11, 12]
SPECIAL = [4, 5, 8, 10, 13, 14, 15]


def page_anim():
    def pose(n, s):
        return [{"path": "normalScroll", "property": "localPosition", "keys": [[0] + n, [0.25] + n]},
                {"path": "specialScroll", "property": "localPosition", "keys": [[0] + s, [0.25] + s]}]

    def move(n0, n1, s0, s1):
        return [{"path": "normalScroll", "property": "localPosition",
                 "keys": [[0] + n0, [0.25] + n1]},
                {"path": "specialScroll", "property": "localPosition",
                 "keys": [[0] + s0, [0.25] + s1]}]
    return [{"name": "normal", "length": 0.25, "curves": move([-720, 0, 0], [0, 0, 0],
                                                             [0, 0, 0], [720, 0, 0])},
            {"name": "special", "length": 0.25, "curves": move([0, 0, 0], [-720, 0, 0],
                                                              [720, 0, 0], [0, 0, 0])},
            {"name": "hideAnim", "length": 0.15,
             "curves": [{"path": "", "property": "localScale",
                         "keys": [[0, 1, 1, 1], [0.15, 0.9, 0.9, 1]]}]}]


def skin_item(index, skin, pos, oid):
    return node("skinFrame%d" % index, pos, (180, 180),
                [image("UI/skin_card", sliced=[40, 40, 40, 40]),
                 button("onSelectBtnClick:%d" % skin), {"type": "SkinInfo", "SkinId": skin}],
                [node("highlight", (0, 0), (206, 206),
                      [image("UI/sign_today", sliced=[50, 50, 50, 50], raycast=False)],
                      active=False),
                 node("icon", (0, 8), (150, 150), [image("UI/skin_" + SKINS[skin],
                                                          raycast=False)]),
                 label("name", SKINS[skin], (0, -66), (170, 36), 24, INK, True),
                 node("tag", (58, 58), (64, 64), [image("UI/sign_check", raycast=False)],
                      active=False),
                 node("lockImg", (58, 58), (60, 60), [image("UI/icon_lock", raycast=False)])],
                oid=oid)


def skin_page(name, skins, first_index, item_ids, oid, x):
    items = []
    for k, skin in enumerate(skins):
        col, row = k % 3, k // 3
        item = skin_item(first_index + k, skin, (-200 + 200 * col, -100 - 200 * row),
                         item_ids[k])
        item["components"][0].update({"anchorMin": [0.5, 1], "anchorMax": [0.5, 1]})
        items.append(item)
    rows = (len(skins) + 2) // 3
    content_id = new_id()
    content = node("content", (0, 0), (640, 200 * rows), [], items, oid=content_id,
                   anchor=(0.5, 1), pivot=(0.5, 1))
    return node(name, (x, 0), (640, 600),
                [{"type": "ScrollRect", "content": content_id, "horizontal": False},
                 image("UI/shade", color=[1, 1, 1, 0.01])], [content], oid=oid)


def skin_panel():
    ids = {k: new_id() for k in ("root", "page", "ntitle", "stitle", "nscroll", "sscroll",
                                 "buy", "close", "raw")}
    nids = [new_id() for _ in NORMAL]
    sids = [new_id() for _ in SPECIAL]
    pages = node("pages", (0, -215), (660, 600), [{"type": "RectMask2D"},
                                                   anim(page_anim(), "")],
                 [skin_page("normalScroll", NORMAL, 1, nids, ids["nscroll"], 0),
                  skin_page("specialScroll", SPECIAL, 10, sids, ids["sscroll"], 720)],
                 oid=ids["page"])
    tabs = [node("normalTitle", (-110, 140), (200, 90),
                 [image("UI/tab_on", sliced=[30, 30, 30, 10]), button("onPageToggleClick:0")],
                 [label("Text", "Normal", (0, -4), (190, 60), 32, INK, True)], oid=ids["ntitle"]),
            node("specialTitle", (110, 140), (200, 90),
                 [image("UI/tab_off", sliced=[30, 30, 30, 10]), button("onPageToggleClick:1")],
                 [label("Text", "Special", (0, -4), (190, 60), 32, INK, True)],
                 oid=ids["stitle"])]
    buy = node("unlockMask", (-150, -575), (270, 110),
               [image("UI/btn_white", sliced=[44, 52, 44, 52]), button("onBuyBtnClick")],
               [node("gem", (-60, 6), (64, 64), [image("UI/icon_gem", raycast=False)]),
                label("Text", "300", (30, 6), (140, 70), 42, ON, True)], oid=ids["buy"])
    watch = fancy_button("videoBtn", "btn_orange", "onWatchBtnClick", (150, -575), (270, 110),
                         None, extra=[
                             node("video", (-70, 6), (64, 48), [image("UI/icon_video",
                                                                      raycast=False)]),
                             node("gem", (10, 6), (56, 56), [image("UI/icon_gem",
                                                                   raycast=False)]),
                             label("Text", "+30", (78, 6), (100, 64), 38, WHITE, True,
                                   shadow=True)])
    window = node("rawImage", (0, 345), (660, 400), [image("UI/preview_frame",
                                                           sliced=[48, 48, 48, 48],
                                                           raycast=False)], oid=ids["raw"])
    body = node("body", (0, -285), (700, 760), [image("UI/panel", sliced=[48, 48, 48, 48])])
    root = node("root", (0, 0), (720, 1280), [], [
        body, window,
        node("ribbon", (0, 490), (420, 100), [image("UI/ribbon_blue")],
             [label("Text", "Skins", (0, 6), (380, 64), 42, WHITE, True, shadow=True)]),
        # Below the currency bar, clear of its lives counter.
        node("closeBtn", (300, 470), (84, 84), [image("UI/icon_close"), button("HidePanel")],
             oid=ids["close"])] + tabs + [pages, buy, watch], oid=ids["root"])
    top = node("SkinPanel", stretch=True, comps=[
        {"type": "SkinPanel", "root": ids["root"], "page": ids["page"],
         "normalTitle": ids["ntitle"], "specialTitle": ids["stitle"],
         "titleImgs": ["UI/tab_on", "UI/tab_off"], "normalScroll": ids["nscroll"],
         "specialScroll": ids["sscroll"], "normalItem": nids, "specialItem": sids,
         "unlockMask": ids["buy"], "closeBtn": ids["close"], "rawImage": ids["raw"]}],
        children=[root] + counters())
    top["active"] = False
    write("SkinPanel", top)


# ------------------------------------------------------------------------------------- achieve

TASK_ICONS = ["icon_crown", "icon_heart", "icon_video", "icon_gem"]
STAGE_ICONS = ["UI/icon_gem", "UI/icon_energy", "UI/icon_heart", "UI/skin_Cloud", "UI/skin_Fish",
               "UI/icon_map", "UI/skin_Plane"]


def task_node(i):
    icon_color = [0.95, 0.45, 0.1, 1] if i == 2 else None
    return node("achieve%d" % (i + 1), (0, -78 - 140 * i), (640, 130),
                [image("UI/skin_card", sliced=[40, 40, 40, 40])],
                [node("icon", (-255, 0), (84, 84), [image("UI/" + TASK_ICONS[i], icon_color,
                                                          raycast=False)]),
                 label("details", "", (-40, 18), (330, 70), 28, INK, True, align=3),
                 node("star", (-190, -34), (40, 40), [image("UI/icon_crown", raycast=False)]),
                 label("score", "+20", (-120, -34), (100, 40), 28, [0.9, 0.5, 0.05, 1], True,
                       align=3),
                 fancy_button("getBtn", "btn_green", "onGetBtnClick:%d" % (i + 1), (225, 0),
                              (170, 96), "Claim", 32),
                 node("countBtn", (225, 0), (170, 96),
                      [image("UI/btn_grey", sliced=[44, 52, 44, 52])],
                      [label("termText", "0/0", (0, 6), (150, 60), 32, WHITE, True,
                             shadow=True)])], anchor=(0.5, 1))


def stage_template(oid):
    ids = {k: new_id() for k in ("rate", "bg1", "bg2", "tag", "mask", "btn", "rewards", "prog")}
    line = node("line", (0, 0), (240, 64), [], [
        node("icon", (-60, 0), (60, 60), [image("UI/icon_gem", raycast=False)]),
        label("num", "X0", (40, 0), (140, 56), 32, INK, True, align=3)])
    return node("TaskItem", (360, 0), (720, 177), [
        {"type": "TaskItem", "RateText": ids["rate"], "bg1": ids["bg1"], "bg2": ids["bg2"],
         "getTag": ids["tag"], "mask": ids["mask"], "getBtn": ids["btn"],
         "rewards": ids["rewards"], "progress": ids["prog"], "Icons": STAGE_ICONS}],
        [node("bg1", (-40, -88), (560, 150), [image("UI/stage_locked", sliced=[40, 40, 40, 40])],
              oid=ids["bg1"]),
         node("bg2", (-40, -88), (560, 150), [image("UI/stage_open", sliced=[40, 40, 40, 40])],
              oid=ids["bg2"], active=False),
         node("rewards", (-190, -88), (240, 140), [button("")], [line], oid=ids["rewards"]),
         node("bar", (110, -88), (26, 177), [image("UI/bar_back", sliced=[12, 12, 12, 12],
                                                   raycast=False)]),
         node("progress", (110, -88), (26, 177),
              [{"type": "Image", "sprite": "UI/bar_fill", "imageType": 3, "fillMethod": 1,
                "fillOrigin": 0, "fillAmount": 0, "raycastTarget": False}], oid=ids["prog"]),
         node("node", (110, 0), (70, 70), [image("UI/circle", [1, 0.75, 0.2, 1], raycast=False)],
              [label("RateText", "0", (0, 0), (70, 40), 24, WHITE, True, outline=2)],
              oid=None),
         node("mask", (-40, -88), (560, 150), [image("UI/stage_locked", [0.3, 0.32, 0.45, 0.45],
                                                     sliced=[40, 40, 40, 40], raycast=False)],
              oid=ids["mask"]),
         fancy_button("getBtn", "btn_green", None, (220, -88), (150, 90), "Claim", 30,
                      oid=ids["btn"]),
         node("getTag", (220, -88), (80, 80), [image("UI/sign_check", raycast=False)],
              oid=ids["tag"], active=False)],
        oid=oid, active=False, anchor=(0, 1), pivot=(0.5, 1))


def achieve_panel():
    ids = {k: new_id() for k in ("root", "close", "taskc", "sv", "down", "rs", "rc", "tpl",
                                 "cur", "map", "rn", "rg")}
    tpl = stage_template(ids["tpl"])
    # A stage's pieces (and the marker) are placed from the stage's top edge, where its score is.
    for child in tpl["children"]:
        child["components"][0].update({"anchorMin": [0.5, 1], "anchorMax": [0.5, 1]})
    # The stage's score text must be the TaskItem's RateText: give the label its id.
    rate_id = tpl["components"][1]["RateText"]
    tpl["children"][5]["children"][0]["id"] = rate_id
    tasks = node("ScrollView", (0, 430), (720, 150),
                 [{"type": "RectMask2D"},
                  {"type": "ScrollRect", "content": ids["taskc"], "horizontal": False},
                  image("UI/shade", [1, 1, 1, 0.01])],
                 [node("TaskContent", (0, 0), (660, 4 * 140 + 16), [], [task_node(i)
                                                                         for i in range(4)],
                       oid=ids["taskc"], anchor=(0.5, 1), pivot=(0.5, 1))],
                 oid=ids["sv"], pivot=(0.5, 1))
    down = node("DownBtn", (0, 262), (72, 72), [image("UI/icon_arrow", [0.35, 0.4, 0.7, 1]),
                                                button("onDownBtnClick")], oid=ids["down"])
    marker = node("curScore", (110, 0), (130, 64), [image("UI/score_marker", raycast=False)],
                  [label("Text", "0", (-8, 0), (100, 50), 30, WHITE, True, shadow=True)],
                  oid=ids["cur"], anchor=(0.5, 1))
    # The ladder ends inside the card, above its rounded corners.
    ladder = node("RewardScroll", (0, -122), (680, 775),
                  [{"type": "RectMask2D"},
                   {"type": "ScrollRect", "content": ids["rc"], "horizontal": False},
                   image("UI/shade", [1, 1, 1, 0.01])],
                  [node("RewardContent", (0, 0), (720, 177 * 14), [], [marker],
                        oid=ids["rc"], anchor=(0.5, 1), pivot=(0.5, 1))], oid=ids["rs"])
    reward_node = node("RewardNode", stretch=True, oid=ids["rn"], active=False, children=[
        shade("bg"),
        node("box", (0, 0), (480, 520), [image("UI/panel", sliced=[48, 48, 48, 48])], [
            node("ribbon", (0, 240), (420, 100), [image("UI/ribbon_blue")],
                 [label("Text", "Rewards", (0, 6), (380, 64), 40, WHITE, True, shadow=True)]),
            node("RewardGroup", (0, 40), (400, 300), [], [
                node("line", (0, 60), (300, 100), [], [
                    node("icon", (-70, 0), (90, 90), [image("UI/icon_gem", raycast=False)]),
                    label("num", "X0", (60, 0), (160, 70), 40, INK, True, align=3)])],
                 oid=ids["rg"]),
            fancy_button("okBtn", "btn_green", "BackPanel", (0, -190), (220, 100), "OK", 36)])])
    mapdraw = node("mapDraw", stretch=True, oid=ids["map"], active=False, children=[
        shade("bg"),
        node("box", (0, 0), (560, 640), [image("UI/panel", sliced=[48, 48, 48, 48])], [
            node("ribbon", (0, 300), (480, 120), [image("UI/ribbon_orange")],
                 [label("Text", "New level!", (0, 8), (420, 70), 46, WHITE, True,
                        shadow=True)]),
            node("anim", (0, 80), (240, 240), [image("UI/icon_map", raycast=False),
                                               anim(WIN, "idle")]),
            label("name", "City", (0, -90), (400, 64), 48, INK, True),
            label("tip", "The level City is open to play", (0, -145), (480, 50), 28, INK),
            fancy_button("backBtn", "btn_blue", "onBackBtnClick", (-125, -240), (220, 110),
                         "Later", 36),
            fancy_button("playBtn", "btn_green", "onPlayBtnClick", (125, -240), (220, 110),
                         "Play", 36)])])
    root = node("root", (0, -50), (700, 1060), [image("UI/panel", sliced=[48, 48, 48, 48])], [
        node("ribbon", (0, 510), (480, 110), [image("UI/ribbon_orange")],
             [label("Text", "Achievements", (0, 8), (440, 64), 40, WHITE, True, shadow=True)]),
        ladder, tasks, down,
        node("closeBtn", (300, 500), (84, 84), [image("UI/icon_close"), button("HidePanel")],
             oid=ids["close"]), tpl], oid=ids["root"])
    top = node("AchievePanel", stretch=True, comps=[
        {"type": "AchievePanel", "root": ids["root"], "closeBtn": ids["close"],
         "TaskContent": ids["taskc"], "ScrollView": ids["sv"], "DownBtn": ids["down"],
         "RewardScroll": ids["rs"], "RewardContent": ids["rc"], "itemTemplate": ids["tpl"],
         "curScore": ids["cur"], "_mapDraw": ids["map"], "RewardNode": ids["rn"],
         "RewardGroup": ids["rg"], "Icons": STAGE_ICONS}],
        children=[shade(), root] + counters() + [reward_node, mapdraw])
    top["active"] = False
    write("AchievePanel", top)


if __name__ == "__main__":
    achieve_panel()
    skin_panel()
    sign_panel()
    dial_panel()

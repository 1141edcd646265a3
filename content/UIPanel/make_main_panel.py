# Writes content/UIPanel/MainPanel/MainPanel.json (run from the repository root): the level
# carousel, the counters, the main controls, the menu buttons, the waiting node and the unlock box.
import json
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../Lang"))
import lang  # noqa: E402  the interface table: texts become "@key"


LEVELS = ["Minuet", "Spring", "Love Story", "City", "Dragon Quest", "Sailor Adventures"]
nid = [1000]
def new_id():
    nid[0] += 1; return nid[0]

def rt(pos=(0,0), size=(0,0), amin=(0.5,0.5), amax=None, pivot=(0.5,0.5)):
    return {"type":"RectTransform","anchorMin":list(amin),"anchorMax":list(amax or amin),"pivot":list(pivot),"anchoredPosition":list(pos),"sizeDelta":list(size)}
FULL = dict(amin=(0,0), amax=(1,1))
def img(sprite="", color=(1,1,1,1), **kw):
    d = {"type":"Image","sprite":sprite,"color":list(color)}; d.update(kw); return d
def sliced(sprite, color=(1,1,1,1)):
    return img(sprite, color, imageType=1, border=[44,52,44,52])
def text(t, size, color=(1,1,1,1), **kw):
    d = {"type":"Text","text":t,"fontSize":size,"color":list(color),"raycastTarget":False}; d.update(kw); return d
def btn(*handlers):
    return {"type":"Button","onClick":list(handlers)}
def obj(name, comps, children=None, id=None, active=True):
    o = {"id": id or new_id(), "name": name, "components": comps}
    if not active: o["active"] = False
    if children: o["children"] = children
    return o
def icon(name, sprite, pos, size, **kw):
    return obj(name, [rt(pos, (size, size)), img(sprite, preserveAspect=True, raycastTarget=False, **kw)])
def roundbtn(name, sprite_bg, icon_sprite, pos, handler, anchor, label=None, extra=None, id=None, iconid=None):
    ch = [obj("Icon", [rt((0, 6 if label else 0), (64, 64)), img(icon_sprite, preserveAspect=True, raycastTarget=False)], id=iconid)]
    if label:
        ch.append(obj("Label", [rt((0, -74), (150, 36)), text(label, 24, shadow=True)]))
    if extra: ch += extra
    return obj(name, [rt(pos, (112, 112), anchor), sliced(sprite_bg), btn(handler)], ch, id=id)


# The level carousel: one full-screen page per level, its title with the three crowns and
# its best percentage.
def page(i, name):
    crowns = [obj("Crown%d" % j, [rt((-90 + 90 * j, -90), (80, 80)), img("UI/icon_crown", preserveAspect=True),
                                  {"type": "Button", "disabledColor": [0.25, 0.27, 0.4, 0.75]}]) for j in range(3)]
    return obj("Page%d" % i, [rt((0, 0), (720, 1280)), {"type": "ScenePage", "LevelId": i}, {"type": "FScrollItem"}], [
        obj("Hit", [rt(**FULL), img("", (1, 1, 1, 0))]),
        # Between the side buttons, with room for the centred page's larger scale: a longer
        # title shrinks rather than runs under them.
        obj("LevelName", [rt((0, 0), (390, 90)), {"type": "Text", "text": "%d.%s" % (i + 1, name), "fontSize": 58,
            "color": [1, 1, 1, 1], "bold": True, "shadow": True, "outline": 2,
            "outlineColor": [0.1, 0.08, 0.3, 0.35], "wrap": False}], crowns),
        obj("lvProgress", [rt((0, 170), (300, 60)), {"type": "Text", "text": "0%", "fontSize": 40,
            "color": [1, 1, 1, 0.95], "shadow": True}]),
    ])
content_id = new_id()
carousel = obj("FScrollPage", [rt(**FULL), img("", (1, 1, 1, 0)),
                               {"type": "FScrollPage", "Content": content_id, "ScrollSize": [720, 1280],
                                "SlideCoefficient": 0.5, "PicthScale": 0.12}],
               [obj("Content", [rt((0, 0), (720, 1280))], [page(i, n) for i, n in enumerate(LEVELS)], id=content_id)])

# The counters: "power", "diamond", "heart", each with its text as the second child. The energy
# counter lies under the user-data bar's energy pill: the same footprint.
def counter(name, icon_sprite, x, handler):
    small = name == "power"
    return obj(name, [rt((x, -70), (190, 64), (0.5, 1))], [
        obj("bg", [rt((0, 0), (190, 64)), img("UI/pill", imageType=1, border=[30, 30, 30, 30])]),
        # "10/10" fits between the bolt and the "+", on one line (a narrow window shrinks it).
        obj("Text", [rt((8, 0), (80, 60)) if small else rt((20, 0), (120, 60)),
                     text("0", 36, bold=True, **({"wrap": False} if small else {}))]),
        obj("Icon", [rt((-62, 0) if small else (-80, 2), (62, 62) if small else (72, 72)),
                     img(icon_sprite, preserveAspect=True, raycastTarget=False)]),
        obj("Plus", [rt((70, 0) if small else (86, 0), (40, 40) if small else (44, 44)),
                     img("UI/dot", (0.486, 0.878, 0.353, 1)), btn(handler)],
            [obj("t", [rt(**FULL), text("+", 34, bold=True)])]),
    ])
top = obj("Top", [rt(**FULL)], [counter("power", "UI/icon_energy", -225, "onPowerBtnCiick"),
                                counter("diamond", "UI/icon_gem", 0, "onDiamondBtnCiick"),
                                counter("heart", "UI/icon_heart", 225, "onLifeBtnCiick")])

I = dict(main=1, hand=2, start=3, unlock=4, dial=5, ach=6, dots=7, guide=8, back=9, skin=10,
         load=11, loadText=12, loadIcon=13, auto=14, dialIcon=15, scroll=16)
for k in I: I[k] += 900

carousel['id'] = I['scroll']

start = obj("StartBtn", [rt((0, 250), (380, 130), (0.5, 0))], [
    obj("btn", [rt((0,0),(380,130)), sliced("UI/btn_green"), btn("onStartBtnCiick")]),
    obj("Image", [rt((-128, 6), (66, 66)), img("UI/icon_lock", preserveAspect=True, raycastTarget=False)]),
    obj("Text", [rt((0, 6), (300, 100)), text("Start", 52, bold=True, shadow=True, outline=2, outlineColor=[0.1,0.35,0.1,0.45])]),
], id=I['start'])
load = obj("loadBtn", [rt((0, 250), (380, 130), (0.5, 0)), sliced("UI/btn_blue"), btn("onLoadSceneClick")], [
    obj("loadIcon", [rt((0, 6), (84, 84)), img("UI/icon_download", preserveAspect=True, raycastTarget=False)], id=I['loadIcon']),
    obj("loadText", [rt((0, 6), (300, 100)), text("0%", 52, bold=True, shadow=True, outline=2, outlineColor=[0.05,0.2,0.45,0.45])], id=I['loadText'], active=False),
], id=I['load'], active=False)

dots = []
for i in range(6):
    dots.append(obj("Dot%d" % i, [rt((-100 + 40*i, 0), (34, 34)), img("UI/dot", (1,1,1,0.35)), btn("onSelectLevel:%d" % i)],
                    [obj("on", [rt((0,0),(26,26)), img("UI/dot", raycastTarget=False)], active=(i == 0))]))
dotgroup = obj("BtnGroup", [rt((0, 150), (260, 34), (0.5, 0))], dots, id=I['dots'])

arrows = [
    obj("LastBtn", [rt((-270, 315), (96, 96), (0.5, 0)), sliced("UI/btn_grey", (1,1,1,0.9)), btn("onLastBtnCiick")],
        [obj("Icon", [rt((0, 4), (54, 54)), img("UI/menu_back", preserveAspect=True, raycastTarget=False)])]),
    obj("NextBtn", [rt((270, 315), (96, 96), (0.5, 0)), sliced("UI/btn_grey", (1,1,1,0.9)), btn("onNextBtnCiick")],
        [obj("Icon", [rt((0, 4), (54, 54)), img("UI/menu_next", preserveAspect=True, raycastTarget=False)])]),
]

red = lambda: obj("red", [rt((40, 40), (36, 36)), img("UI/menu_red_dot", raycastTarget=False)], active=False)
right = [
    roundbtn("DialBtn", "UI/btn_blue", "UI/menu_wheel", (-80, -250), "onDialBtnCiick", (1, 1), "Wheel",
             extra=[red()], id=I['dial'], iconid=I['dialIcon']),
    roundbtn("AchieveBtn", "UI/btn_orange", "UI/menu_trophy", (-80, -400), "onAchieveBtnCiick", (1, 1), "Tasks",
             extra=[red()], id=I['ach']),
]
left = [
    roundbtn("SetBtn", "UI/btn_grey", "UI/menu_gear", (80, -250), "onSetBtnCiick", (0, 1), "Settings"),
    roundbtn("MoreBtn", "UI/btn_grey", "UI/menu_grid", (80, -400), "onMoreBtnCiick", (0, 1), "More"),
    roundbtn("GuideBtn", "UI/btn_orange", "UI/menu_video", (80, -550), "onGuideBtnClick", (0, 1), "Guide", id=I['guide']),
    roundbtn("MusicBtn", "UI/btn_blue", "UI/menu_note", (80, -700), "onMusicBtnClick", (0, 1), "My music"),
]
auto = obj("AutoBtn", [rt((0, 60), (240, 56), (0.5, 0)), img("UI/pill", imageType=1, border=[30,30,30,30]), btn("onAutoBtnCiick")],
           [obj("autoText", [rt((0,0),(240,56)), text("开启自动模式", 26, (1,1,1,0.8))], id=I['auto'])])

mainnode = obj("MainNode", [rt(**FULL)], [carousel, top, start, load, dotgroup] + arrows + right + left + [auto], id=I['main'])
skin = roundbtn("SkinBtn", "UI/btn_green", "UI/menu_shirt", (-80, -550), "onSkinBtnCiick", (1, 1), "Skins", id=I['skin'])

hand = obj("HandNode", [rt(**FULL), img("", (0,0,0,0)), btn("onHandNodeBtnCiick")], [
    obj("Hand", [rt((40, -120), (150, 150)), img("UI/icon_tap", preserveAspect=True, raycastTarget=False)]),
    obj("Text", [rt((0, -260), (640, 70)), text("Tap to start", 50, bold=True, shadow=True, outline=2, outlineColor=[0,0,0,0.35])]),
    obj("BackBtn", [rt((80, -90), (96, 96), (0, 1)), sliced("UI/btn_grey", (1,1,1,0.9)), btn("CloseHandNode")],
        [obj("Icon", [rt((0, 4), (54, 54)), img("UI/menu_back", preserveAspect=True, raycastTarget=False)])], id=I['back']),
], id=I['hand'], active=False)

def pillcount(name, sprite, pos):
    return obj(name, [rt(pos, (190, 64))], [
        obj("bg", [rt((0,0),(190,64)), img("UI/pill", imageType=1, border=[30,30,30,30], raycastTarget=False)]),
        obj("Icon", [rt((-70, 2), (64, 64)), img(sprite, preserveAspect=True, raycastTarget=False)]),
        obj("Text", [rt((20, 0), (120, 60)), text("0", 36, bold=True)]),
    ])
unlock = obj("UnlockNode", [rt(**FULL), img("", (0.02,0.02,0.08,0.72))], [
    obj("Box", [rt((0, 20), (620, 720)), img("UI/panel", (0.24,0.22,0.46,1), imageType=1, border=[50,50,50,50])], [
        obj("title", [rt((0, 280), (560, 80)), text("The Dragon Quest", 50, bold=True, shadow=True, outline=2, outlineColor=[0.1,0.08,0.3,0.35])]),
        obj("Lock", [rt((0, 160), (120, 120)), img("UI/icon_lock", preserveAspect=True, raycastTarget=False)]),
        obj("Text", [rt((0, 70), (560, 50)), text("Unlock this level", 32, (1,1,1,0.9))]),
        pillcount("diamond1", "UI/icon_gem", (-110, -10)),
        pillcount("heart1", "UI/icon_heart", (110, -10)),
        obj("GemBtn", [rt((0, -120), (420, 110)), sliced("UI/btn_green"), btn("onGemUnlockLevelClick")], [
            obj("Icon", [rt((-120, 6), (64, 64)), img("UI/icon_gem", preserveAspect=True, raycastTarget=False)]),
            obj("Text", [rt((30, 6), (260, 90)), text("300", 46, bold=True, shadow=True)])]),
        obj("VideoBtn", [rt((0, -250), (420, 110)), sliced("UI/btn_orange"), btn("onWatchUnlockLevelClick")], [
            obj("Icon", [rt((-150, 6), (64, 64)), img("UI/menu_video", preserveAspect=True, raycastTarget=False)]),
            obj("Text", [rt((30, 6), (300, 90)), text("Free for one play", 32, bold=True, shadow=True)])]),
        obj("CloseBtn", [rt((280, 330), (84, 84)), sliced("UI/btn_red"), btn("onCloseUnlockNodeClick")], [
            obj("Text", [rt((0, 4), (84, 84)), text("X", 42, bold=True)])]),
    ]),
], id=I['unlock'], active=False)

panel = {"id": 899, "name": "MainPanel", "components": [rt(**FULL), {
    "type": "MainPanel", "autoText": I['auto'], "MainNode": I['main'], "HandNode": I['hand'], "StartBtn": I['start'],
    "UnlockNode": I['unlock'], "DialBtn": I['dial'], "AchieveBtn": I['ach'], "BtnGroup": I['dots'], "GuideBtn": I['guide'],
    "BackBtn": I['back'], "SkinBtn": I['skin'], "loadBtn": I['load'], "loadText": I['loadText'], "loadIcon": I['loadIcon'],
    "dialAnim": I['dialIcon'], "fScrollPage": I['scroll'], "root": None}],
    "children": [mainnode, skin, hand, unlock]}
# the wheel icon animates
for o in right:
    if o['name'] == 'DialBtn':
        o['children'][0]['components'].append({"type": "AnimationPlayer", "clips": "UIPanel/MainPanel/DialAnim"})
lang.use_table(panel, "main")
json.dump({"objects": [panel]}, open('content/UIPanel/MainPanel/MainPanel.json', 'w'), indent=1, ensure_ascii=False)

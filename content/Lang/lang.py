# The interface table. Panel templates name their words by key ("@set.reduce_flashes" in a Text)
# and content/Lang/en.json holds the English words; another language is a table of the same keys.
# use_table(tree, panel) moves a template's literal texts into the English table: the panel
# generators call it before they write their template, and run as a program it converts the
# templates named on the command line (default: every template of content/).
import glob
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(HERE)
ENGLISH = os.path.join(HERE, "en.json")


def slug(text):
    s = re.sub(r"[^a-z0-9]+", "_", text.lower()).strip("_")
    return s[:32].rstrip("_") or "text"


def load():
    if not os.path.exists(ENGLISH):
        return {}
    with open(ENGLISH, encoding="utf-8") as f:
        return json.load(f)


def save(table):
    with open(ENGLISH, "w", encoding="utf-8") as f:
        json.dump(dict(sorted(table.items())), f, indent=1, ensure_ascii=False)
        f.write("\n")


def key_for(table, panel, text):
    base = panel + "." + slug(text)
    key, n = base, 2
    while key in table and table[key] != text:
        key, n = "%s_%d" % (base, n), n + 1
    table[key] = text
    return key


def use_table(tree, panel, table=None):
    """Replaces every literal Text with letters in `tree` by "@key"; returns the table."""
    own = table is None
    if own:
        table = load()

    def walk(o):
        if isinstance(o, dict):
            t = o.get("text")
            if o.get("type") == "Text" and isinstance(t, str) and not t.startswith("@") \
                    and re.search(r"[A-Za-z]", t):
                o["text"] = "@" + key_for(table, panel, t)
            for v in o.values():
                walk(v)
        elif isinstance(o, list):
            for v in o:
                walk(v)

    walk(tree)
    if own:
        save(table)
    return table


def panel_name(path):
    name = os.path.splitext(os.path.basename(path))[0]
    return (name[:-5] if name.endswith("Panel") else name).lower() or "ui"


if __name__ == "__main__":
    files = sys.argv[1:] or sorted(glob.glob(os.path.join(CONTENT, "UIPanel", "*", "*.json")) +
                                   [os.path.join(CONTENT, "UIPanel", "TipsPanel.json"),
                                    os.path.join(CONTENT, "Scenes", "Loading.json")])
    table = load()
    for path in files:
        with open(path, encoding="utf-8") as f:
            tree = json.load(f)
        before = json.dumps(tree)
        use_table(tree, panel_name(path), table)
        if json.dumps(tree) != before:
            with open(path, "w", encoding="utf-8") as f:
                json.dump(tree, f, indent=1, ensure_ascii=False)
                f.write("\n")
    save(table)

#!/usr/bin/python3
"""Runs the front-end benchmarks inside WebKitGTK, the engine the front end runs in.

Build the page script first, then run this under a display (xvfb-run when there is none):
    (cd frontend && npx vite build --config bench/webkit/vite.config.ts)
    xvfb-run -a /usr/bin/python3 frontend/bench/webkit/run.py
It prints the figures as JSON. Needs the system's python3-gi and gir1.2-webkit2-4.1.
"""
import json
import pathlib
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

TIMEOUT_S = 300
script = (pathlib.Path(__file__).parent / "dist" / "bench.js").read_text(encoding="utf-8")
page = f'<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>{script}</script></body></html>'

outcome = {"figures": None}


def on_message(_manager, message):
    outcome["figures"] = json.loads(message.get_js_value().to_string())
    Gtk.main_quit()


def on_timeout():
    outcome["figures"] = {"error": f"no figures after {TIMEOUT_S} s"}
    Gtk.main_quit()
    return False


manager = WebKit2.UserContentManager()
manager.connect("script-message-received::bench", on_message)
manager.register_script_message_handler("bench")
view = WebKit2.WebView.new_with_user_content_manager(manager)
window = Gtk.Window(title="bench")
window.set_default_size(800, 600)
window.add(view)
window.show_all()
view.load_html(page, "http://localhost/")
GLib.timeout_add_seconds(TIMEOUT_S, on_timeout)
Gtk.main()

print(json.dumps(outcome["figures"], indent=2))
sys.exit(1 if "error" in (outcome["figures"] or {"error": ""}) else 0)

#!/usr/bin/python3
"""What a screen reader sees of one program, over AT-SPI on the session bus it is given.

atspi.py PID tree              the program's accessible tree as JSON: a list of nodes, each
                               with its depth, role, name, description, actions, the keys of
                               its first action and whether it shows
atspi.py PID do NAME ACTION    runs the action ACTION of the showing node named NAME
atspi.py PID type NAME TEXT    sets the text of the showing editable node named NAME
"""
import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)


def program(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def nodes(node, depth=0):
    yield depth, node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from nodes(child, depth + 1)


def actions(node):
    action = node.get_action_iface()
    if action is None:
        return [], ""
    names = [action.get_action_name(i) for i in range(action.get_n_actions())]
    return names, action.get_key_binding(0) if names else ""


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def find(app, name, fits):
    for _, node in nodes(app):
        if node.get_name() == name and showing(node) and fits(node):
            return node
    sys.exit(f"atspi.py: no showing node named {name!r} that fits")


def main():
    pid, command, args = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    app = program(pid)
    if app is None:
        sys.exit(f"atspi.py: no program {pid} on the accessibility bus")
    if command == "tree":
        tree = []
        for depth, node in nodes(app):
            names, keys = actions(node)
            tree.append({"depth": depth, "role": node.get_role_name(), "name": node.get_name(),
                         "description": node.get_description(), "actions": names,
                         "keys": keys, "showing": showing(node)})
        print(json.dumps(tree))
    elif command == "do":
        node = find(app, args[0], lambda n: args[1] in actions(n)[0])
        node.get_action_iface().do_action(actions(node)[0].index(args[1]))
    elif command == "type":
        node = find(app, args[0], lambda n: n.get_editable_text_iface() is not None)
        if not node.get_editable_text_iface().set_text_contents(args[1]):
            sys.exit(f"atspi.py: {args[0]!r} takes no text")
    else:
        sys.exit(__doc__)


main()

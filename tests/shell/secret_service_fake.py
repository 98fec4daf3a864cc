#!/usr/bin/python3
"""A stand-in Secret Service on the session bus, for what a real keyring cannot be made to do
on demand:

  silent     owns org.freedesktop.secrets and never answers a call (a hung keyring daemon)
  prompting  a small in-memory service whose default collection does not exist yet, so the
             first store must create it through a Prompt; the prompt completes once the file
             named by --answer exists (the user typed a password), or is dismissed when that
             file holds "dismiss"

Prints "ready" on standard output once it owns the name."""

import argparse
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.secrets"
ROOT = "/org/freedesktop/secrets"
SERVICE = "org.freedesktop.Secret.Service"
COLLECTION = "org.freedesktop.Secret.Collection"
ITEM = "org.freedesktop.Secret.Item"
PROMPT = "org.freedesktop.Secret.Prompt"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Silent(dbus.service.Object):
    """Takes every call and keeps it unanswered."""

    def __init__(self, bus):
        super().__init__(bus, ROOT)
        self.held = []

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v", async_callbacks=("reply", "error"))
    def Get(self, interface, name, reply, error):
        self.held.append(reply)

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}", async_callbacks=("reply", "error"))
    def GetAll(self, interface, reply, error):
        self.held.append(reply)


class Item(dbus.service.Object):
    def __init__(self, bus, path, attributes, secret):
        super().__init__(bus, path)
        self.path = path
        self.attributes = attributes
        self.secret = secret

    @dbus.service.method(ITEM, out_signature="o")
    def Delete(self):
        self.remove_from_connection()
        del ITEMS[self.path]
        return dbus.ObjectPath("/")


class Collection(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.bus = bus
        self.path = path

    @dbus.service.method(COLLECTION, in_signature="a{sv}(oayays)b", out_signature="oo")
    def CreateItem(self, properties, secret, replace):
        attributes = dict(properties.get("org.freedesktop.Secret.Item.Attributes", {}))
        for path, item in list(ITEMS.items()):
            if replace and item.attributes == attributes:
                item.secret = secret
                return dbus.ObjectPath(path), dbus.ObjectPath("/")
        path = f"{self.path}/{len(ITEMS) + 1}"
        ITEMS[path] = Item(self.bus, path, attributes, secret)
        return dbus.ObjectPath(path), dbus.ObjectPath("/")

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "Items": dbus.Array([dbus.ObjectPath(p) for p in ITEMS], signature="o"),
            "Label": dbus.String("Default keyring"),
            "Locked": dbus.Boolean(False),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }


class Prompt(dbus.service.Object):
    """Completes once the answer file exists: the user answered the keyring's question."""

    def __init__(self, bus, path, answer_file, on_done):
        super().__init__(bus, path)
        self.answer_file = answer_file
        self.on_done = on_done

    @dbus.service.method(PROMPT, in_signature="s")
    def Prompt(self, window_id):
        GLib.timeout_add(50, self.poll)

    @dbus.service.method(PROMPT)
    def Dismiss(self):
        self.Completed(True, dbus.String("", variant_level=1))

    def poll(self):
        if not os.path.exists(self.answer_file):
            return True
        with open(self.answer_file) as f:
            dismissed = f.read().strip() == "dismiss"
        # As GNOME Keyring does: a dismissed prompt completes with an empty text.
        result = dbus.String("", variant_level=1) if dismissed else dbus.ObjectPath(self.on_done(), variant_level=1)
        self.Completed(dismissed, result)
        return False

    @dbus.service.signal(PROMPT, signature="bv")
    def Completed(self, dismissed, result):
        pass


ITEMS = {}


class Service(dbus.service.Object):
    def __init__(self, bus, answer_file):
        super().__init__(bus, ROOT)
        self.bus = bus
        self.answer_file = answer_file
        self.default = None
        self.sessions = 0
        self.prompts = 0

    @dbus.service.method(SERVICE, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, parameter):
        if algorithm != "plain":
            raise dbus.exceptions.DBusException("only plain", name="org.freedesktop.DBus.Error.NotSupported")
        self.sessions += 1
        return dbus.String("", variant_level=1), dbus.ObjectPath(f"{ROOT}/session/{self.sessions}")

    @dbus.service.method(SERVICE, in_signature="s", out_signature="o")
    def ReadAlias(self, name):
        return dbus.ObjectPath(self.default.path if name == "default" and self.default else "/")

    @dbus.service.method(SERVICE, in_signature="a{sv}s", out_signature="oo")
    def CreateCollection(self, properties, alias):
        self.prompts += 1

        def create():
            # libsecret stores through the alias path, so the collection lives there.
            self.default = Collection(self.bus, f"{ROOT}/aliases/default")
            return self.default.path

        prompt = Prompt(self.bus, f"{ROOT}/prompt/{self.prompts}", self.answer_file, create)
        return dbus.ObjectPath("/"), dbus.ObjectPath(prompt._object_path)

    @dbus.service.method(SERVICE, in_signature="a{ss}", out_signature="aoao")
    def SearchItems(self, attributes):
        found = [dbus.ObjectPath(p) for p, item in ITEMS.items() if all(item.attributes.get(k) == v for k, v in attributes.items())]
        return dbus.Array(found, signature="o"), dbus.Array([], signature="o")

    @dbus.service.method(SERVICE, in_signature="aoo", out_signature="a{o(oayays)}")
    def GetSecrets(self, items, session):
        # Plain sessions: the value travels as it was stored, under the asking session.
        answer = {p: dbus.Struct((session, *ITEMS[p].secret[1:]), signature="oayays") for p in items if p in ITEMS}
        return dbus.Dictionary(answer, signature="o(oayays)")

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Unlock(self, objects):
        return dbus.Array(objects, signature="o"), dbus.ObjectPath("/")

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        collections = [dbus.ObjectPath(self.default.path)] if self.default else []
        return {"Collections": dbus.Array(collections, signature="o", variant_level=1)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["silent", "prompting"])
    parser.add_argument("--answer", default="/nonexistent", help="prompting: the file whose existence answers the prompt")
    options = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    keep = Silent(bus) if options.mode == "silent" else Service(bus, options.answer)
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del keep, name


if __name__ == "__main__":
    sys.exit(main())

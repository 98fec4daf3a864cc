import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useEffect, useRef, useState } from "react";
import {
  ContextMenu,
  DropdownMenu,
  LightModalDialog,
  ModalDialog,
  ModalDialogContent,
  ModalDialogTitle,
  Popover,
  Toaster,
  Tooltip,
  toast,
  useToastStore,
  type MenuEntry,
} from ".";

// The page draws into #root and so do the primitives' portals: render the same way.
let root: HTMLElement;
const renderInRoot = (ui: React.ReactElement) => render(ui, { container: root });
beforeEach(() => {
  root = document.createElement("div");
  root.id = "root";
  document.body.appendChild(root);
});
afterEach(() => {
  root.remove();
  useToastStore.setState({ toasts: [] });
});

describe("DropdownMenu", () => {
  function ModelMenu({ onHolderClick, onPick }: { onHolderClick(): void; onPick(what: string): void }) {
    const [model, setModel] = useState("b");
    const items: MenuEntry[] = [
      { kind: "label", label: "Model" },
      {
        kind: "radio",
        value: model,
        onValueChange: (value) => {
          setModel(value);
          onPick(`model ${value}`);
        },
        options: [{ value: "a", label: "Alpha" }, { kind: "separator" }, { value: "b", label: "Beta" }],
      },
      { kind: "separator" },
      { label: "Offline", disabled: true, onSelect: () => onPick("offline") },
      { kind: "submenu", label: "More", items: [{ label: "Browse", onSelect: () => onPick("browse") }] },
    ];
    return (
      <div onClick={onHolderClick}>
        <DropdownMenu label="Model menu" trigger="Pick" items={items} align="start" />
      </div>
    );
  }

  it("draws radio choices, labels, separators, disabled items and submenus in #root, and reports choices", async () => {
    const user = userEvent.setup();
    const holder = vi.fn();
    const picks: string[] = [];
    renderInRoot(<ModelMenu onHolderClick={holder} onPick={(p) => picks.push(p)} />);

    await user.click(screen.getByRole("button", { name: "Model menu" }));
    const menu = screen.getByRole("menu");
    expect(menu.parentElement?.parentElement).toBe(root);
    expect(screen.getByText("Model").className).toBe("menu-label");
    expect(screen.getAllByRole("separator")).toHaveLength(2);
    expect(screen.getByRole("menuitemradio", { name: "Beta" }).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByRole("menuitem", { name: "Offline" }).getAttribute("aria-disabled")).toBe("true");

    await user.click(screen.getByRole("menuitemradio", { name: "Alpha" }));
    expect(screen.queryByRole("menu")).toBeNull();

    await user.click(screen.getByRole("button", { name: "Model menu" }));
    expect(screen.getByRole("menuitemradio", { name: "Alpha" }).getAttribute("aria-checked")).toBe("true");
    await user.click(screen.getByRole("menuitem", { name: "Offline" }));
    screen.getByRole("menuitem", { name: "More" }).focus();
    await user.keyboard("{ArrowRight}");
    expect(document.activeElement).toBe(await screen.findByRole("menuitem", { name: "Browse" }));
    await user.keyboard("{Enter}");
    expect(screen.queryByRole("menu")).toBeNull();

    expect(picks).toEqual(["model a", "browse"]);
    expect(holder).not.toHaveBeenCalled();
  });

  it("opens from the keyboard or a bare click, and gives focus back to its trigger on Escape", async () => {
    const user = userEvent.setup();
    renderInRoot(<DropdownMenu label="Actions" trigger="…" items={[{ label: "Rename", onSelect() {} }]} />);
    // A click without a press before it, as assistive technology sends.
    act(() => screen.getByRole("button", { name: "Actions" }).click());
    expect(screen.getByRole("menu")).toBeTruthy();
    await user.keyboard("{Escape}");
    screen.getByRole("button", { name: "Actions" }).focus();
    await user.keyboard("{Enter}");
    expect(document.activeElement).toBe(screen.getByRole("menuitem", { name: "Rename" }));
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Actions" }));
  });
});

describe("menus mounted on first approach", () => {
  it("a drop-down opens from a key or an assistive click that reached the trigger before anything else", async () => {
    renderInRoot(<DropdownMenu label="Actions" trigger="…" items={[{ label: "Rename", onSelect() {} }]} />);
    fireEvent.keyDown(screen.getByRole("button", { name: "Actions" }), { key: "Enter" });
    await vi.waitFor(() => expect(document.activeElement).toBe(screen.getByRole("menuitem", { name: "Rename" })));
  });

  it("a drop-down opened from outside shows before its trigger was approached", () => {
    renderInRoot(<DropdownMenu label="Actions" trigger="…" open items={[{ label: "Rename", onSelect() {} }]} />);
    expect(screen.getByRole("menuitem", { name: "Rename" })).toBeTruthy();
  });

  it("a drop-down's first bare click opens it", () => {
    renderInRoot(<DropdownMenu label="Actions" trigger="…" items={[{ label: "Rename", onSelect() {} }]} />);
    act(() => screen.getByRole("button", { name: "Actions" }).click());
    expect(screen.getByRole("menu")).toBeTruthy();
  });

  it("a context menu leaves its element in place, focused, and opens again at each right click", async () => {
    const user = userEvent.setup();
    renderInRoot(
      <ContextMenu items={[{ label: "Copy Path", onSelect() {} }]}>
        <button>tile</button>
      </ContextMenu>,
    );
    const tile = screen.getByRole("button", { name: "tile" });
    tile.focus();
    for (let i = 0; i < 2; i++) {
      act(() => void tile.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 40, clientY: 30 })));
      expect(screen.getByRole("menuitem", { name: "Copy Path" })).toBeTruthy();
      await user.keyboard("{Escape}");
      await vi.waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
      expect(screen.getByRole("button", { name: "tile" })).toBe(tile);
      expect(document.activeElement).toBe(tile);
    }
  });

  it("a right click the element handles itself opens no menu", () => {
    renderInRoot(
      <ContextMenu items={[{ label: "Copy Path", onSelect() {} }]}>
        <div onContextMenu={(event) => event.preventDefault()}>tile</div>
      </ContextMenu>,
    );
    act(() => void screen.getByText("tile").dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true })));
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("a right click on the element reaches the holders around it once", () => {
    const holder = vi.fn();
    renderInRoot(
      <div onContextMenu={holder}>
        <ContextMenu items={[{ label: "Copy Path", onSelect() {} }]}>
          <div>tile</div>
        </ContextMenu>
      </div>,
    );
    act(() => void screen.getByText("tile").dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true })));
    expect(screen.getByRole("menu")).toBeTruthy();
    expect(holder).toHaveBeenCalledOnce();
  });
});

describe("focus after a menu entry ran", () => {
  // Focused as it appears, while the menu is still fading out.
  function NameField({ onDone }: { onDone(): void }) {
    const field = useRef<HTMLInputElement>(null);
    useEffect(() => void setTimeout(() => field.current?.focus()), []);
    return <input aria-label="Name" ref={field} onBlur={onDone} />;
  }

  // Entries that move the focus as they run: to a field shown in place, or into a dialog.
  function Page({ menu }: { menu: "dropdown" | "context" }) {
    const [renaming, setRenaming] = useState(false);
    const [dialog, setDialog] = useState<"modal" | "light" | null>(null);
    const items: MenuEntry[] = [
      { label: "Rename", onSelect: () => setRenaming(true) },
      { label: "Delete", onSelect: () => setDialog("modal") },
      { label: "View", onSelect: () => setDialog("light") },
    ];
    return (
      <>
        {menu === "dropdown" ? (
          <DropdownMenu label="Actions" trigger="…" items={items} />
        ) : (
          <ContextMenu items={items}>
            <button>tile</button>
          </ContextMenu>
        )}
        {renaming && <NameField onDone={() => setRenaming(false)} />}
        <ModalDialog open={dialog === "modal"} onOpenChange={(open) => !open && setDialog(null)}>
          <ModalDialogContent>
            <ModalDialogTitle>Delete?</ModalDialogTitle>
            <button>Confirm</button>
          </ModalDialogContent>
        </ModalDialog>
        <LightModalDialog open={dialog === "light"} onOpenChange={(open) => !open && setDialog(null)} label="Viewer">
          <button>Zoom</button>
        </LightModalDialog>
      </>
    );
  }

  const openMenu = async (user: ReturnType<typeof userEvent.setup>, menu: "dropdown" | "context") => {
    const origin = screen.getByRole("button", { name: menu === "dropdown" ? "Actions" : "tile" });
    origin.focus();
    await user.keyboard(menu === "dropdown" ? "{Enter}" : "{Shift>}{F10}{/Shift}");
    expect(screen.getByRole("menu")).toBeTruthy();
    return origin;
  };
  const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));
  // Menus fade out: the closed menu stays until its animation ends.
  const fade = document.createElement("style");
  fade.textContent = '.menu-content[data-state="open"] { animation-name: in } .menu-content[data-state="closed"] { animation-name: out }';
  beforeEach(() => void document.head.appendChild(fade));
  afterEach(() => fade.remove());
  const fadeOut = async () => {
    await settle();
    const menu = document.querySelector(".menu-content");
    if (menu) act(() => void menu.dispatchEvent(new Event("animationend")));
    await settle();
  };

  it.each(["dropdown", "context"] as const)("stays in a field an entry of a %s menu focused, and dialogs give it back to the menu's origin", async (menu) => {
    const user = userEvent.setup();
    renderInRoot(<Page menu={menu} />);
    await openMenu(user, menu);
    await user.click(screen.getByRole("menuitem", { name: "Rename" }));
    await fadeOut();
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Name" }));

    for (const [entry, inside] of [["Delete", "Confirm"], ["View", "Zoom"]]) {
      const origin = await openMenu(user, menu);
      await user.keyboard(`{ArrowDown}`.repeat(entry === "Delete" ? 1 : 2));
      await user.keyboard("{Enter}");
      await fadeOut();
      expect(document.activeElement).toBe(screen.getByRole("button", { name: inside }));
      await user.keyboard("{Escape}");
      await settle();
      expect(screen.queryByRole("dialog")).toBeNull();
      expect(document.activeElement).toBe(origin);
    }
  });
});

describe("ContextMenu", () => {
  it("opens on a right click instead of the web view's menu, with disabled items", async () => {
    const user = userEvent.setup();
    const copied = vi.fn();
    renderInRoot(
      <ContextMenu
        items={[
          { label: "Copy Image", onSelect: copied },
          { label: "View Fullscreen", disabled: true, onSelect() {} },
        ]}
      >
        <div>preview</div>
      </ContextMenu>,
    );
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 40, clientY: 30 });
    act(() => void screen.getByText("preview").dispatchEvent(event));
    expect(event.defaultPrevented).toBe(true);
    expect(screen.getByRole("menuitem", { name: "View Fullscreen" }).getAttribute("aria-disabled")).toBe("true");
    await user.click(screen.getByRole("menuitem", { name: "Copy Image" }));
    expect(copied).toHaveBeenCalledOnce();
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("opens from the keyboard with the menu key or Shift+F10 on the focused element", async () => {
    const user = userEvent.setup();
    renderInRoot(
      <ContextMenu items={[{ label: "Copy Path", onSelect() {} }]}>
        <button>tile</button>
      </ContextMenu>,
    );
    screen.getByRole("button", { name: "tile" }).focus();
    await user.keyboard("{Shift>}{F10}{/Shift}");
    expect(screen.getByRole("menuitem", { name: "Copy Path" })).toBeTruthy();
    await user.keyboard("{Escape}");
    await vi.waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
    screen.getByRole("button", { name: "tile" }).focus();
    await user.keyboard("{ContextMenu}");
    expect(screen.getByRole("menuitem", { name: "Copy Path" })).toBeTruthy();
  });
});

describe("Popover", () => {
  it("shows at a point and reports a close on Escape", async () => {
    const user = userEvent.setup();
    const onOpenChange = vi.fn();
    renderInRoot(
      <Popover open anchorPoint={{ x: 100, y: 80 }} onOpenChange={onOpenChange} label="Add Node">
        <button>Image</button>
      </Popover>,
    );
    expect(screen.getByRole("dialog", { name: "Add Node" })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Image" }));
    await user.keyboard("{Escape}");
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});

describe("Tooltip", () => {
  it("names its element on keyboard focus, also without the page's provider", async () => {
    const user = userEvent.setup();
    renderInRoot(
      <Tooltip content="Copy voice ID">
        <button>copy</button>
      </Tooltip>,
    );
    await user.tab();
    expect((await screen.findByRole("tooltip")).textContent).toBe("Copy voice ID");
  });
});

describe("ModalDialog", () => {
  it("makes the page behind it inert and gives focus back when it closes", async () => {
    const user = userEvent.setup();
    function Page() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button onClick={() => setOpen(true)}>open</button>
          <ModalDialog open={open} onOpenChange={setOpen}>
            <ModalDialogContent>
              <ModalDialogTitle>Edit</ModalDialogTitle>
              <input aria-label="field" />
            </ModalDialogContent>
          </ModalDialog>
        </>
      );
    }
    renderInRoot(<Page />);
    await user.click(screen.getByRole("button", { name: "open" }));
    // Screen readers see only the dialog; Tab never leaves it.
    expect(screen.queryByRole("button", { name: "open" })).toBeNull();
    for (let i = 0; i < 3; i++) {
      await user.tab();
      expect(screen.getByRole("dialog").contains(document.activeElement)).toBe(true);
    }
    await user.keyboard("{Escape}");
    await vi.waitFor(() => expect(document.activeElement).toBe(screen.getByRole("button", { name: "open" })));
  });
});

describe("LightModalDialog", () => {
  function Page({ onOpenChange = () => {}, style }: { onOpenChange?(open: boolean): void; style?: React.CSSProperties }) {
    const [open, setOpen] = useState(false);
    const change = (next: boolean) => {
      onOpenChange(next);
      setOpen(next);
    };
    return (
      <>
        <button onClick={() => setOpen(true)}>open</button>
        <LightModalDialog open={open} onOpenChange={change} label="Browse" style={style}>
          <input aria-label="field" />
          <button>pick</button>
        </LightModalDialog>
      </>
    );
  }

  it("makes the page behind it inert, keeps Tab inside both ways and gives focus back when Escape closes it", async () => {
    const user = userEvent.setup();
    renderInRoot(<Page />);
    const opener = screen.getByRole("button", { name: "open" });
    await user.click(opener);
    const dialog = screen.getByRole("dialog", { name: "Browse" });
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    // Screen readers see only the dialog.
    expect(screen.queryByRole("button", { name: "open" })).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "field" }));
    await user.tab();
    await user.tab();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Close" }));
    await user.tab();
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "field" }));
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Close" }));
    // Focus sent to the page comes back.
    act(() => opener.focus());
    expect(dialog.contains(document.activeElement)).toBe(true);
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
    expect(opener.closest("[aria-hidden]")).toBeNull();
  });

  it("closes on a click on the backdrop or on its ✕, not on a click inside, and stays drawn until its fade-out ends", async () => {
    const user = userEvent.setup();
    const onOpenChange = vi.fn();
    renderInRoot(<Page onOpenChange={onOpenChange} style={{ animationName: "fade-out" }} />);
    await user.click(screen.getByRole("button", { name: "open" }));
    await user.click(screen.getByRole("button", { name: "pick" }));
    expect(onOpenChange).not.toHaveBeenCalled();
    await user.click(document.querySelector(".dialog-overlay")!);
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    const dialog = screen.getByRole("dialog", { hidden: true });
    expect(dialog.dataset.state).toBe("closed");
    act(() => void dialog.dispatchEvent(new Event("animationend")));
    expect(screen.queryByRole("dialog", { hidden: true })).toBeNull();

    onOpenChange.mockClear();
    await user.click(screen.getByRole("button", { name: "open" }));
    await user.click(screen.getByRole("button", { name: "Close" }));
    expect(onOpenChange).toHaveBeenCalledExactlyOnceWith(false);
  });
});

describe("toasts", () => {
  it("wait while the pointer is over the toast area and go after their time otherwise", () => {
    vi.useFakeTimers();
    try {
      renderInRoot(<Toaster />);
      act(() => void toast.error("Copy Failed", { description: "denied", duration: 1000 }));
      const area = screen.getByRole("region", { name: "Notifications (F8)" });
      fireEvent.pointerMove(area);
      act(() => vi.advanceTimersByTime(5000));
      expect(screen.getByText("denied")).toBeTruthy();
      fireEvent.pointerLeave(area);
      act(() => vi.advanceTimersByTime(999));
      expect(useToastStore.getState().toasts).toHaveLength(1);
      act(() => vi.advanceTimersByTime(1));
      expect(useToastStore.getState().toasts).toHaveLength(0);
    } finally {
      vi.useRealTimers();
    }
  });

  it("leave Escape to an open dialog unless focus is in a toast, where Escape dismisses that toast", async () => {
    const user = userEvent.setup();
    function EditPrompt() {
      const [open, setOpen] = useState(true);
      return (
        <ModalDialog open={open} onOpenChange={setOpen}>
          <ModalDialogContent>
            <ModalDialogTitle>Edit Prompt</ModalDialogTitle>
            <input aria-label="Prompt" />
          </ModalDialogContent>
        </ModalDialog>
      );
    }
    renderInRoot(
      <>
        <Toaster />
        <EditPrompt />
      </>,
    );
    await user.click(screen.getByRole("textbox", { name: "Prompt" }));
    // A run finishes while the dialog is open.
    act(() => void toast.success("Saved", { description: "output.png", duration: 60_000 }));
    await user.keyboard("{Escape}");
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(useToastStore.getState().toasts).toHaveLength(1);

    act(() => screen.getByText("output.png").closest("li")!.focus());
    await user.keyboard("{Escape}");
    expect(useToastStore.getState().toasts).toHaveLength(0);
    // Focus stays in the area rather than falling to the page.
    expect(screen.getByRole("region", { name: "Notifications (F8)" }).contains(document.activeElement)).toBe(true);
  });

  it.each(["modal", "light"] as const)("stay reachable by role while a %s dialog hides the page", async (kind) => {
    function Page() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <main>
            <button onClick={() => setOpen(true)}>open</button>
          </main>
          <Toaster />
          {kind === "modal" ? (
            <ModalDialog open={open} onOpenChange={setOpen}>
              <ModalDialogContent>
                <ModalDialogTitle>Edit</ModalDialogTitle>
                <input aria-label="field" />
              </ModalDialogContent>
            </ModalDialog>
          ) : (
            <LightModalDialog open={open} onOpenChange={setOpen} label="Edit">
              <input aria-label="field" />
            </LightModalDialog>
          )}
        </>
      );
    }
    const user = userEvent.setup();
    renderInRoot(<Page />);
    await user.click(screen.getByRole("button", { name: "open" }));
    await act(() => new Promise((resolve) => setTimeout(resolve)));
    act(() => void toast.error("Copy Failed", { description: "denied", duration: 60_000 }));
    expect(screen.getByRole("dialog", { name: "Edit" })).toBeTruthy();
    const area = screen.getByRole("region", { name: "Notifications (F8)" });
    expect(within(area).getByText("denied")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "open" })).toBeNull();
    if (kind === "light") {
      // F8 reaches it, and the dialog lets the focus stay there.
      fireEvent.keyDown(document.body, { key: "F8" });
      expect(area.contains(document.activeElement)).toBe(true);
    }

    act(() => screen.getByRole("textbox", { name: "field" }).focus());
    await user.keyboard("{Escape}");
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.getByRole("button", { name: "open" })).toBeTruthy();
    expect(document.querySelectorAll("[aria-hidden='true']:not(svg)")).toHaveLength(0);
  });

  it("are dismissed by a swipe to the right, not by a short one, and F8 focuses their area", () => {
    renderInRoot(<Toaster />);
    act(() => void toast.error("Copy Failed", { duration: 60_000 }));
    const item = screen.getByText("Copy Failed").closest("li")!;
    fireEvent.pointerDown(item, { button: 0, clientX: 100, pointerId: 1 });
    fireEvent.pointerMove(item, { clientX: 120, pointerId: 1 });
    fireEvent.pointerUp(item, { clientX: 120, pointerId: 1 });
    expect(useToastStore.getState().toasts).toHaveLength(1);
    fireEvent.pointerDown(item, { button: 0, clientX: 100, pointerId: 1 });
    fireEvent.pointerMove(item, { clientX: 180, pointerId: 1 });
    fireEvent.pointerUp(item, { clientX: 180, pointerId: 1 });
    expect(useToastStore.getState().toasts).toHaveLength(0);

    fireEvent.keyDown(document.body, { key: "F8" });
    expect(screen.getByRole("region", { name: "Notifications (F8)" }).contains(document.activeElement)).toBe(true);
  });
});

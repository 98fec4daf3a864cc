// Our wrappers over the accessible primitives under the page's own names, and small shared views.
export {
  ModalDialog,
  ModalDialogContent,
  ModalDialogDescription,
  ModalDialogFooter,
  ModalDialogHeader,
  ModalDialogTitle,
} from "./ModalDialog";
export type { ModalDialogContentProps, ModalDialogFooterProps, ModalDialogProps } from "./ModalDialog";
export { LightModalDialog } from "./LightModalDialog";
export type { LightModalDialogProps } from "./LightModalDialog";
export { DropdownMenu } from "./DropdownMenu";
export type { DropdownMenuProps } from "./DropdownMenu";
export { ContextMenu, openContextMenuFromKeyboard } from "./ContextMenu";
export type { ContextMenuProps } from "./ContextMenu";
export type { MenuEntry, MenuItemEntry, MenuRadioEntry, MenuRadioOption, MenuSubmenuEntry } from "./menuEntries";
export { Popover } from "./Popover";
export type { PopoverProps } from "./Popover";
export { Tooltip, UiProvider } from "./Tooltip";
export type { TooltipProps } from "./Tooltip";
export { Toaster } from "./Toaster";
export { toast, useToastStore, DEFAULT_TOAST_DURATION_MS } from "./toast";
export type { Toast, ToastAction, ToastOptions } from "./toast";
export { ModelIcon } from "./ModelIcon";
export { useShownWithAnswer } from "./useShownWithAnswer";

// The only code that touches the shell: the typed commands (back end and plug-ins), the IPC
// bridge's channel and settings, credentials, SQL, local storage. Outside platform/, import it
// through this file: `invoke` here is the typed one.
export * from "./commands";
export { BRIDGE_UNAVAILABLE, channel, errorText, hasBridge, shellSettings, type IpcArgs, type IpcBridge, type ShellSettings } from "./ipc";
export * from "./backendCalls";
export * from "./credentials";
export * from "./sqlDatabase";
export * from "./safeLocalStorage";
export * from "./persistOptions";

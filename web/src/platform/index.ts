// The only code that touches the shell: the IPC bridge, back-end commands, credentials, SQL,
// local storage.
export * from "./ipc";
export * from "./backendCalls";
export * from "./credentials";
export * from "./sqlDatabase";
export * from "./safeLocalStorage";
export * from "./persistOptions";

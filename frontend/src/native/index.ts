export { invoke } from "./bridge";
export { listen, type NativeEvent, type UnlistenFn } from "./events";
export { getCurrentWindow, type CloseRequestedEvent, type CurrentWindow } from "./window";
export * from "./services";

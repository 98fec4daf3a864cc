// The parameter panel.
export { ParameterPanel } from "./ParameterPanel";
export { VoicePicker, type VoicePickerProps } from "./VoicePicker";

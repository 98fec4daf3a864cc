// Runs the node, or stops it while it runs.
import type { SyntheticEvent } from "react";
import { SendHorizontal, Square } from "lucide-react";

export interface RunStopButtonProps {
  running: boolean;
  canStart: boolean;
  onRun(): void;
  onStop(): void;
}

const stop = (event: SyntheticEvent) => event.stopPropagation();

export function RunStopButton({ running, canStart, onRun, onStop }: RunStopButtonProps) {
  return (
    <button
      type="button"
      className={`run-stop-button nodrag${running ? " running" : ""}`}
      aria-label={running ? "Stop" : "Run"}
      title={running ? "Stop" : "Run"}
      disabled={!running && !canStart}
      onPointerDown={stop}
      onClick={(event) => {
        event.stopPropagation();
        if (running) onStop();
        else if (canStart) onRun();
      }}
    >
      {running ? <Square size={12} fill="currentColor" /> : <SendHorizontal size={14} />}
    </button>
  );
}

// The editor of one workflow on "/canvas".
import { ReactFlowProvider } from "@xyflow/react";
import { WorkflowCanvas } from "./WorkflowCanvas";

export function CanvasPage() {
  return (
    <ReactFlowProvider>
      <WorkflowCanvas />
    </ReactFlowProvider>
  );
}

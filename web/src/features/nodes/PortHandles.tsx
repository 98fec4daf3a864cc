// A model's input ports as connection handles down the node's left edge, with labels.
import { Handle, Position } from "@xyflow/react";
import type { CSSProperties } from "react";
import type { PortSpec, PortType } from "../../core/models";
import { NodeColors, withAlpha } from "./colors";

const PORT_COLORS: Partial<Record<PortType, { ring: string; label: string }>> = {
  image: { ring: NodeColors.violet, label: NodeColors.lightViolet },
  images: { ring: NodeColors.violet, label: NodeColors.lightViolet },
  video: { ring: NodeColors.emerald, label: NodeColors.lightEmerald },
  text: { ring: NodeColors.blue, label: NodeColors.lightBlue },
  audio: { ring: NodeColors.orange, label: NodeColors.lightOrange },
};
const OTHER = { ring: NodeColors.grey, label: NodeColors.grey };
const DISABLED = { ring: NodeColors.darkGrey, label: NodeColors.dimGrey };

/** Vertical position of port i, from the node's top. */
export const portTop = (index: number) => 40 + 36 * index;

export interface PortHandlesProps {
  ports: readonly PortSpec[];
  selected: boolean;
  disabledKeys?: ReadonlySet<string>;
}

export function PortHandles({ ports, selected, disabledKeys }: PortHandlesProps) {
  if (ports.length === 0) return null;
  return (
    <>
      {ports.map((port, index) => {
        const disabled = disabledKeys?.has(port.key) ?? false;
        const colors = disabled ? DISABLED : (PORT_COLORS[port.type] ?? OTHER);
        const top = portTop(index);
        const dotStyle = {
          "--port-ring": colors.ring,
          "--port-outer": port.type === "images" && !disabled ? `0 0 0 1px ${withAlpha(NodeColors.violet, 40)}` : "none",
        } as CSSProperties;
        return (
          <div key={`${index}:${port.key}`}>
            <Handle
              type="target"
              position={Position.Left}
              id={`port:${port.key}`}
              isConnectable={!disabled}
              isConnectableEnd={!disabled}
              className={`port-handle${disabled ? " port-handle-disabled" : ""}`}
              style={{ top, left: -26, ...dotStyle }}
              role="img"
              aria-label={port.label}
            />
            <span
              className={`port-label${selected ? " port-label-shown" : " node-hover-only"}${disabled ? " port-label-disabled" : ""}`}
              style={{ top: top - 6, color: colors.label, fontWeight: port.required ? 600 : 500 }}
            >
              {port.label}
              {port.required && <span style={{ color: NodeColors.lightRed }}>*</span>}
            </span>
          </div>
        );
      })}
    </>
  );
}

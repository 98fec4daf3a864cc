// The colour words of the node views, as CSS colours.
export const NodeColors = {
  violet: "oklch(60.6% 0.25 292.717)",
  lightViolet: "oklch(70.2% 0.183 293.541)",
  emerald: "oklch(69.6% 0.17 162.48)",
  lightEmerald: "oklch(76.5% 0.177 163.223)",
  blue: "oklch(62.3% 0.214 259.815)",
  lightBlue: "oklch(70.7% 0.165 254.624)",
  orange: "oklch(70.5% 0.213 47.604)",
  lightOrange: "oklch(75% 0.183 55.934)",
  sky: "oklch(68.5% 0.169 237.323)",
  lightSky: "oklch(74.6% 0.16 232.661)",
  amber: "oklch(76.9% 0.188 70.08)",
  lightAmber: "oklch(82.8% 0.189 84.429)",
  red: "oklch(63.7% 0.237 25.331)",
  lightRed: "oklch(70.4% 0.191 22.216)",
  darkRed: "oklch(57.7% 0.245 27.325)",
  grey: "oklch(70.5% 0.015 286.067)",
  dimGrey: "oklch(44.2% 0.017 285.786)",
  darkGrey: "oklch(37% 0.013 285.805)",
  panel: "oklch(21% 0.006 285.885)",
  ink: "oklch(14.1% 0.005 285.823)",
  lightGreen: "oklch(79.2% 0.209 151.711)",
  paleAmber: "oklch(87.9% 0.169 91.605)",
  deepRed: "oklch(50.5% 0.213 27.518)",
  track: "oklch(27.4% 0.006 286.033)",
} as const;

export type NodeColorWord = keyof typeof NodeColors;

/** A colour word at an opacity, such as violet at 50 %. */
export function withAlpha(color: string, percent: number): string {
  return color.replace(/\)$/, ` / ${percent / 100})`);
}

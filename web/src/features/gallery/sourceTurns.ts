// Giving a video element its source starts a media player, whose set-up costs the frame it falls
// in. Tiles take turns: the first source goes on once the tiles drawn with it have been painted,
// then one per frame, in the order the tiles asked (the rows in view mount first).
type Turn = { attach(): void };

const waiting: Turn[] = [];
let frame = 0;

function grantOne() {
  frame = 0;
  waiting.shift()?.attach();
  if (waiting.length > 0) frame = requestAnimationFrame(grantOne);
}

/** Runs `attach` in a later frame, its own; the returned function gives the turn up. */
export function attachInTurn(attach: () => void): () => void {
  const turn: Turn = { attach };
  waiting.push(turn);
  // Two frame callbacks: the first runs before the frame that paints the new tiles.
  if (!frame) frame = requestAnimationFrame(() => (frame = requestAnimationFrame(grantOne)));
  return () => {
    const at = waiting.indexOf(turn);
    if (at >= 0) waiting.splice(at, 1);
  };
}

import { act, render } from "@testing-library/react";
import { expect, it } from "vitest";
import { installFakeIpc } from "../../../test/fakeIpc";
import { ReferenceThumbnails } from "./ReferenceThumbnails";

it("streams a wired video from the media server and shows a wired picture through the asset protocol", async () => {
  installFakeIpc().handle("get_media_server_port", () => 4321);
  const preview = (url: string, mediaType: "image" | "video") => ({
    portKey: "image_url",
    url,
    previewSrc: `asset://localhost/${encodeURIComponent(url)}`,
    edgeId: url,
    sourceTitle: mediaType,
    mediaType,
  });
  const { container } = render(<ReferenceThumbnails previews={[preview("/docs/a.mp4", "video"), preview("/docs/b.png", "image")]} />);
  await act(async () => {});
  expect(container.querySelector("video")!.getAttribute("src")).toBe("http://127.0.0.1:4321/%2Fdocs%2Fa.mp4");
  expect(container.querySelector("img")!.getAttribute("src")).toBe("asset://localhost/%2Fdocs%2Fb.png");
});

// A model's picture in a 16:9 box, created only when the box comes near the visible area.
import { useEffect, useRef, useState } from "react";
import { shellSettings } from "../../platform";
import { isAllowedThumbnail, thumbnailUrl } from "./modelBrowserRules";

export function ModelThumbnail({ src }: { src: string }) {
  const box = useRef<HTMLDivElement>(null);
  const [near, setNear] = useState(false);

  useEffect(() => {
    const element = box.current;
    if (!element) return;
    if (typeof IntersectionObserver === "undefined") {
      setNear(true);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) {
          setNear(true);
          observer.disconnect();
        }
      },
      { rootMargin: "200px" },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const url = isAllowedThumbnail(src, shellSettings().falOrigin) ? thumbnailUrl(src) : undefined;
  return (
    <div ref={box} className="model-thumb">
      {near && url && <img src={url} width={320} height={180} alt="" decoding="async" />}
    </div>
  );
}

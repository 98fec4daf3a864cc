// Markdown of a model's answer. Raw HTML stays text and unsafe addresses are emptied (the
// renderer's own rules); links never navigate the window: web and mail links open in the
// system browser, footnote links scroll inside the view. Images are never loaded (an answer
// steered by a prompt could send data out through an image's address, or reach the local
// network): each is a link that opens it in the system browser.
import Markdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import type { MouseEvent } from "react";
import { Image as ImageIcon } from "lucide-react";
import { invoke } from "../../../platform";
import "./MarkdownView.css";

const OPENS_OUTSIDE = /^(https?|mailto):/i;

function followLink(event: MouseEvent<HTMLAnchorElement>, href: string | undefined) {
  event.preventDefault();
  if (!href) return;
  if (OPENS_OUTSIDE.test(href)) {
    invoke("plugin:opener|open_url", { url: href }).catch((failure: unknown) =>
      console.warn("[links] Could not open a link:", failure),
    );
  } else if (href.startsWith("#")) {
    const root = event.currentTarget.closest(".markdown-prose");
    const id = decodeURIComponent(href.slice(1));
    const target = root ? [...root.querySelectorAll("[id]")].find((el) => el.id === id) : undefined;
    target?.scrollIntoView({ block: "nearest" });
  }
}

const components: Components = {
  a: ({ node: _node, href, children, ...rest }) => (
    <a {...rest} href={href} rel="noreferrer" onClick={(event) => followLink(event, href)}>
      {children}
    </a>
  ),
  img: ({ src, alt, title }) => {
    const label = alt || (typeof src === "string" ? src : "") || "image";
    // An emptied (unsafe) address leaves only the name.
    if (typeof src !== "string" || !src) return <span className="markdown-image-link">{label}</span>;
    return (
      <a
        className="markdown-image-link"
        href={src}
        title={title ?? src}
        rel="noreferrer"
        onClick={(event) => {
          // Inside a link the image is only its label: the link opens its own address.
          if (!event.currentTarget.parentElement?.closest("a")) followLink(event, src);
        }}
      >
        <ImageIcon size={14} aria-hidden="true" />
        {label}
      </a>
    );
  },
};

const plugins = [remarkGfm];

export function MarkdownView({ content, className = "" }: { content: string; className?: string }) {
  return (
    <div className={`markdown-prose${className ? ` ${className}` : ""}`}>
      <Markdown remarkPlugins={plugins} components={components}>
        {content}
      </Markdown>
    </div>
  );
}

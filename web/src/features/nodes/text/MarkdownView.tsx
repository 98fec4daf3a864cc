// Markdown of a model's answer. Raw HTML stays text and unsafe addresses are emptied (the
// renderer's own rules); links never navigate the window: web and mail links open in the
// system browser, footnote links scroll inside the view.
import Markdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import type { MouseEvent } from "react";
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
  // An emptied (unsafe) address loads nothing.
  img: ({ node: _node, src, alt, ...rest }) => <img {...rest} src={src || undefined} alt={alt ?? ""} />,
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

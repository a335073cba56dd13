import { describe, expect, it } from "vitest";
import styles from "./styles.css?raw";

const markup = import.meta.glob<string>(["./**/*.tsx", "!./**/*.test.tsx"], {
  query: "?raw",
  import: "default",
  eager: true,
});

/** Class names written in className attributes; parts built at run time are left out. */
function classNamesIn(source: string): string[] {
  const attributes = [
    ...source.matchAll(/className="([^"]*)"/g),
    ...source.matchAll(/className=\{([^}]*)\}/g),
  ].map((match) => match[1] ?? "");
  const literals = attributes.flatMap((attribute) =>
    attribute.startsWith("`") || attribute.includes('"')
      ? [...attribute.matchAll(/["`]([^"`]*)["`]/g)].map((match) => match[1] ?? "")
      : [attribute],
  );
  return literals
    .flatMap((literal) => literal.replace(/\$\{[^}]*\}/g, " ").split(/\s+/))
    .filter((name) => /^[a-z][a-z0-9-]*(__[a-z0-9-]+)?(--[a-z0-9-]+)?$/.test(name));
}

/** Classes that name a part of the markup but have no look of their own. */
const UNSTYLED = ["update-banner__body"];

const defined = new Set([...styles.matchAll(/\.([a-z][a-z0-9_-]*)/g)].map((match) => match[1]));

describe("style sheet", () => {
  it("defines every class that the markup uses", () => {
    const used = new Set(Object.values(markup).flatMap(classNamesIn));
    // Tones chosen at run time.
    for (const tone of ["ok", "warn", "error", "busy"]) used.add(`status--${tone}`);
    for (const tone of ["ok", "warn"]) used.add(`badge--${tone}`);
    const missing = [...used].filter((name) => !defined.has(name) && !UNSTYLED.includes(name));
    expect(missing).toEqual([]);
  });

  /** The declarations of the rule whose selector list is exactly `selector`. */
  function declarations(selector: string): string[] {
    const rules = styles.replace(/\/\*[\s\S]*?\*\//g, "");
    const rule = [...rules.matchAll(/([^{}]+)\{([^}]*)\}/g)].find(
      (match) => (match[1] ?? "").trim().replace(/\s+/g, " ") === selector,
    );
    return (rule?.[2] ?? "")
      .split(";")
      .map((declaration) => declaration.trim().replace(/\s+/g, " "))
      .filter((declaration) => declaration !== "");
  }

  it("keeps a token on one line", () => {
    expect(declarations(".token")).toContain("white-space: nowrap");
  });

  it("spaces a card's plain paragraphs and lists by the card's gap alone", () => {
    expect(declarations(".card > p:not([class]), .card > ul:not([class])")).toEqual([
      "margin-block: 0",
    ]);
  });
});

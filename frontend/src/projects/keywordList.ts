/** The entries whose text is not blank, in order and unchanged. */
export function nonBlankKeywords(keywords: readonly string[]): string[] {
  return keywords.filter((keyword) => keyword.trim() !== "");
}

export function sameKeywords(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((keyword, index) => keyword === b[index]);
}

export function replaceAt(keywords: readonly string[], index: number, keyword: string): string[] {
  return keywords.map((entry, position) => (position === index ? keyword : entry));
}

export function removeAt(keywords: readonly string[], index: number): string[] {
  return keywords.filter((_, position) => position !== index);
}

export function insertAt(keywords: readonly string[], index: number, keyword: string): string[] {
  return [...keywords.slice(0, index), keyword, ...keywords.slice(index)];
}

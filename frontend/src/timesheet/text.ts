// Text rules shared by the page readers: trimming and keyword matching.

// White space at the ends of a text: every Unicode space separator (U+00A0 and U+3000
// included), tab, vertical tab, form feed, the byte-order mark and the line terminators.
const EDGE_SPACE =
  /^[\t\v\f\uFEFF\n\r\u2028\u2029\p{Zs}]+|[\t\v\f\uFEFF\n\r\u2028\u2029\p{Zs}]+$/gu;

export function trimText(text: string): string {
  return text.replace(EDGE_SPACE, "");
}

/**
 * True when some keyword that is not blank occurs in the text. The keyword is trimmed only to
 * decide whether it is blank; the match itself uses it as given, case-sensitively.
 */
export function matchesKeyword(text: string, keywords: readonly string[]): boolean {
  return keywords.some((keyword) => trimText(keyword) !== "" && text.includes(keyword));
}

// Text rules shared by the page readers: trimming and keyword matching.

/**
 * The text without white space at its ends: every Unicode space separator (U+00A0 and U+3000
 * included), tab, vertical tab, form feed, the byte-order mark and the line terminators. That
 * is exactly the set that `String.prototype.trim` removes, and it does so in linear time, so a
 * page with long runs of spaces costs no more than its length.
 */
export function trimText(text: string): string {
  return text.trim();
}

/**
 * True when some keyword that is not blank occurs in the text. The keyword is trimmed only to
 * decide whether it is blank; the match itself uses it as given, case-sensitively.
 */
export function matchesKeyword(text: string, keywords: readonly string[]): boolean {
  return keywords.some((keyword) => trimText(keyword) !== "" && text.includes(keyword));
}

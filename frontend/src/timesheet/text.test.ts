import { matchesKeyword, trimText } from "./text";

describe("trimText", () => {
  it.each([
    ["ASCII spaces and tabs", " \t a b \t ", "a b"],
    ["no-break and ideographic spaces", "\u00a0\u3000作業\u3000\u00a0", "作業"],
    ["vertical tab, form feed and byte-order mark", "\v\f\ufeffx\ufeff", "x"],
    ["line terminators", "\n\r\u2028x\u2029\r\n", "x"],
    ["other space separators", "\u2003\u202f\u205fx\u1680", "x"],
    ["only white space", " \u3000\n", ""],
    ["inner white space is kept", "a\u3000\nb", "a\u3000\nb"],
    ["zero-width space is not white space", "\u200bx\u200b", "\u200bx\u200b"],
  ])("%s", (_, input, expected) => {
    expect(trimText(input)).toBe(expected);
  });
});

describe("matchesKeyword", () => {
  it.each([
    ["a keyword inside the text", "ABC案件（時間単価）", ["ABC"], true],
    ["letter case counts", "ABC案件", ["abc"], false],
    ["a leading space must match too", "ABC案件", [" ABC"], false],
    ["a leading space matches where the text has it", "案件 ABC", [" ABC"], true],
    ["one of several keywords", "XYZ保守", ["ABC", "XYZ"], true],
    ["an empty list matches nothing", "ABC案件", [], false],
    ["blank keywords match nothing", "ABC 案件", ["", " ", "\u3000"], false],
    ["a blank keyword beside a real one", "ABC案件", ["  ", "ABC"], true],
  ])("%s", (_, text, keywords, expected) => {
    expect(matchesKeyword(text, keywords)).toBe(expected);
  });
});

describe("trimText over every character and long runs", () => {
  // The white space set: tab, vertical tab, form feed, the byte-order mark, the line
  // terminators and every Unicode space separator.
  const WHITE_SPACE = /^[\t\v\f\uFEFF\n\r\u2028\u2029\p{Zs}]$/u;

  it("removes exactly the white space set at both ends", () => {
    const wrong: string[] = [];
    for (let code = 0; code <= 0xffff; code += 1) {
      if (code >= 0xd800 && code <= 0xdfff) continue;
      const char = String.fromCharCode(code);
      const expected = WHITE_SPACE.test(char) ? "x" : `${char}x${char}`;
      if (trimText(`${char}x${char}`) !== expected) wrong.push(code.toString(16));
    }
    expect(wrong).toEqual([]);
  });

  it("keeps a long inner run and removes long runs at the ends", () => {
    const run = " \u3000\t".repeat(40_000);
    expect(trimText(`a${run}b`)).toBe(`a${run}b`);
    expect(trimText(`${run}a${run}b${run}`)).toBe(`a${run}b`);
    expect(trimText(run)).toBe("");
  });
});

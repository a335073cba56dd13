import { pickInitialKeyword } from "./keywords";

describe("pickInitialKeyword", () => {
  it.each([
    ["the only keyword, even when another is saved", ["ABC"], "XYZ", "ABC"],
    ["the only keyword when none is saved", ["ABC"], "", "ABC"],
    ["the saved keyword when listed", ["ABC", "XYZ"], "XYZ", "XYZ"],
    ["none when the saved keyword is not listed", ["ABC", "XYZ"], "QQQ", ""],
    ["the comparison is exact", ["ABC", "XYZ"], "xyz", ""],
    ["none without keywords", [], "ABC", ""],
  ])("%s", (_, projectKeywords, selectedProjectKeyword, expected) => {
    expect(pickInitialKeyword({ projectKeywords, selectedProjectKeyword })).toBe(expected);
  });
});

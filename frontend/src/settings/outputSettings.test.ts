import { describe, expect, it } from "vitest";
import { makeSettings } from "../test/settingsBackend";
import {
  buildOutputPatch,
  pickOutputDraft,
  validateOutputSettings,
  type OutputDraft,
  type OutputValidation,
} from "./outputSettings";

const FORBIDDEN = 'ファイル名に使えない文字が含まれています: \\ / : * ? " < > |';
const valid: OutputDraft = {
  outputFolder: "/out",
  filenameFormat: "YYYY-MM-DD.txt",
  screenshotFolder: "",
  screenshotFilenameFormat: "YYYY-MM-DD",
};

describe("validateOutputSettings", () => {
  it.each<[string, Partial<OutputDraft>, OutputValidation]>([
    ["a valid draft", {}, {}],
    ["an empty screenshot folder", { screenshotFolder: "" }, {}],
    [
      "an output folder of spaces",
      { outputFolder: "  \t" },
      { outputFolder: "出力フォルダを入力してください。" },
    ],
    [
      "a blank file-name format",
      { filenameFormat: "   " },
      { filenameFormat: "ファイル名形式を入力してください。" },
    ],
    ...["\\", "/", ":", "*", "?", '"', "<", ">", "|"].map<
      [string, Partial<OutputDraft>, OutputValidation]
    >((char) => [
      `a format holding ${char}`,
      { filenameFormat: `a${char}b` },
      { filenameFormat: FORBIDDEN },
    ]),
    [
      "a blank screenshot format",
      { screenshotFilenameFormat: "" },
      { screenshotFilenameFormat: "ファイル名形式を入力してください。" },
    ],
    [
      "a screenshot format with a slash",
      { screenshotFilenameFormat: "shots/YYYY" },
      { screenshotFilenameFormat: FORBIDDEN },
    ],
    ["Japanese and spaces inside a format", { filenameFormat: "日報 YYYY年MM月DD日.md" }, {}],
  ])("%s", (_, change, expected) => {
    expect(validateOutputSettings({ ...valid, ...change })).toEqual(expected);
  });
});

describe("buildOutputPatch", () => {
  const settings = makeSettings(valid);

  it.each<[string, Partial<OutputDraft>, Partial<OutputDraft>]>([
    ["nothing changed", {}, {}],
    ["a valid change", { outputFolder: "/new" }, { outputFolder: "/new" }],
    ["an invalid change alone", { filenameFormat: "a/b" }, {}],
    [
      "a valid and an invalid change",
      { outputFolder: "/new", screenshotFilenameFormat: " " },
      { outputFolder: "/new" },
    ],
    ["a screenshot folder emptied", { screenshotFolder: "" }, {}],
    ["any screenshot folder", { screenshotFolder: " " }, { screenshotFolder: " " }],
  ])("%s", (_, change, expected) => {
    expect(buildOutputPatch(settings, { ...pickOutputDraft(settings), ...change })).toEqual(
      expected,
    );
  });

  it("stores an emptied screenshot folder", () => {
    const withFolder = makeSettings({ ...valid, screenshotFolder: "/shots" });
    expect(buildOutputPatch(withFolder, { ...valid, screenshotFolder: "" })).toEqual({
      screenshotFolder: "",
    });
  });
});

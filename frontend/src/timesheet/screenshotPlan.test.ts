import type { AppSettings } from "../api/types";
import { planScreenshotSaves } from "./screenshotPlan";
import type { ScreenshotResult } from "./types";

const settings: AppSettings = {
  projectKeywords: [],
  selectedProjectKeyword: "",
  commonTemplate: "",
  outputFolder: "/home/u/Documents",
  filenameFormat: "YYYY-MM-DD_日報",
  detailsDraft: "",
  showFetchWindow: false,
  saveScreenshots: true,
  screenshotFolder: "/home/u/shots",
  screenshotFilenameFormat: "YYYY-MM-DD_勤怠",
};

const captured = (dataUrl: string): ScreenshotResult => ({ status: "captured", dataUrl });
const failed: ScreenshotResult = { status: "failed", reason: "capture_failed" };

describe("planScreenshotSaves", () => {
  it("plans the monthly file before the daily one", () => {
    expect(
      planScreenshotSaves({
        settings,
        targetDate: "2024-04-05",
        monthly: captured("data:image/png;base64,AAAA"),
        daily: captured("data:image/png;base64,BBBB"),
      }),
    ).toEqual([
      {
        slot: "monthly",
        folder: "/home/u/shots",
        filename: "2024-04-05_勤怠_月次.png",
        dataUrl: "data:image/png;base64,AAAA",
      },
      {
        slot: "daily",
        folder: "/home/u/shots",
        filename: "2024-04-05_勤怠_当日.png",
        dataUrl: "data:image/png;base64,BBBB",
      },
    ]);
  });

  it.each<
    [
      string,
      Partial<AppSettings>,
      ScreenshotResult | undefined,
      ScreenshotResult | undefined,
      string[],
    ]
  >([
    ["saving turned off", { saveScreenshots: false }, captured("m"), captured("d"), []],
    ["a failed daily shot", {}, captured("m"), failed, ["monthly:/home/u/shots"]],
    ["an absent daily shot", {}, captured("m"), undefined, ["monthly:/home/u/shots"]],
    ["a failed monthly shot", {}, failed, captured("d"), ["daily:/home/u/shots"]],
    [
      "an empty screenshot folder",
      { screenshotFolder: "" },
      captured("m"),
      undefined,
      ["monthly:/home/u/Documents"],
    ],
    [
      "a blank folder is used as it is",
      { screenshotFolder: " " },
      captured("m"),
      undefined,
      ["monthly: "],
    ],
  ])("%s", (_, overrides, monthly, daily, expected) => {
    const plan = planScreenshotSaves({
      settings: { ...settings, ...overrides },
      targetDate: "2024-04-05",
      monthly,
      daily,
    });
    expect(plan.map((save) => `${save.slot}:${save.folder}`)).toEqual(expected);
  });

  it("keeps the format when the date is not YYYY-MM-DD and adds no text extension", () => {
    const [save] = planScreenshotSaves({
      settings,
      targetDate: "2024-4-5",
      monthly: captured("m"),
    });
    expect(save?.filename).toBe("YYYY-MM-DD_勤怠_月次.png");
  });
});

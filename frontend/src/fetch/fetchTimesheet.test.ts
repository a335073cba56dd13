import {
  FakeServicePage,
  LOAD_FAILURE,
  type ContractSpec,
  type FakePageOptions,
} from "../test/fakeServicePage";
import { timesheetPage } from "../test/timesheetPages";
import type { FetchRequest, FetchResult } from "../timesheet";
import { fetchTimesheet } from "./fetchTimesheet";

const months = (...values: string[]) =>
  values.map((value) => ({ value, text: `${value.slice(0, 4)}年${Number(value.slice(4))}月` }));

const XYZ: ContractSpec = { value: "c0", text: "XYZ保守", months: months("202403", "202404") };
const ABC_OLD: ContractSpec = {
  value: "c1",
  text: "ABC旧案件",
  months: months("202311", "202312"),
};
const ABC: ContractSpec = { value: "c2", text: "ABC案件", months: months("202402", "202404") };
const ABC_NEXT: ContractSpec = { value: "c3", text: "ABC次期", months: months("202501") };
const ABC_EXTRA: ContractSpec = { value: "c4", text: "ABC追加", months: months("202404") };

const request: FetchRequest = {
  projectKeywords: ["ABC"],
  targetYearMonth: "202404",
  targetDate: "2024-04-05",
  showWindow: false,
};

function servicePage(options: Partial<FakePageOptions> = {}) {
  return new FakeServicePage({
    contracts: [XYZ, ABC],
    contract: "c2",
    month: "202404",
    ...options,
  });
}

async function run(
  page: FakeServicePage,
  overrides: Partial<FetchRequest> = {},
): Promise<FetchResult> {
  const promise = fetchTimesheet({ ...request, ...overrides }, page.build());
  await vi.runAllTimersAsync();
  return promise;
}

const selects = (page: FakeServicePage) => page.log.filter((entry) => entry.startsWith("select"));

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("fetchTimesheet: reading the page", () => {
  it("reads a page that already shows the contract and month without setting a select", async () => {
    const page = servicePage();
    const result = await run(page);
    expect(page.log).toEqual([
      "navigate:false",
      "wait:500",
      "capture",
      "scroll:top",
      "screenshot",
      "scroll:4/5",
      "screenshot",
      "close",
    ]);
    expect(result).toEqual({
      status: "success",
      projectLabel: "ABC案件",
      yearMonth: "202404",
      date: "2024-04-05",
      dailyStartTime: "10:00",
      dailyEndTime: "19:30",
      dailyWorkTime: "8時間30分",
      monthlyWorkTime: "120時間0分",
      remainingTime: "40時間0分",
      workContent: "実装とレビュー",
      availableContracts: ["XYZ保守", "ABC案件"],
      availableMonths: ["2024年2月", "2024年4月"],
      monthlyScreenshot: { status: "captured", dataUrl: "data:image/png;base64,SHOT1" },
      dailyScreenshot: { status: "captured", dataUrl: "data:image/png;base64,SHOT2" },
    });
  });

  it("sets only the month when the contract in force is a candidate", async () => {
    const page = servicePage({ month: "202402", renderLag: 3 });
    const result = await run(page);
    expect(selects(page)).toEqual(["select:1:202404"]);
    expect(result.status).toBe("success");
    // One capture before the select, then the lag and the capture that shows the month.
    expect(page.count("capture")).toBe(1 + 3 + 1);
  });

  it("moves on to the second candidate when the first lacks the month", async () => {
    const page = servicePage({ contracts: [XYZ, ABC_OLD, ABC], contract: "c0", month: "202403" });
    const result = await run(page);
    expect(selects(page)).toEqual(["select:0:c1", "select:0:c2"]);
    expect(result).toMatchObject({ status: "success", projectLabel: "ABC案件" });
  });

  it("names the first candidate and its months when no candidate offers the month", async () => {
    const page = servicePage({
      contracts: [XYZ, ABC_OLD, ABC_NEXT],
      contract: "c0",
      month: "202404",
    });
    expect(await run(page)).toEqual({
      status: "year_month_not_found",
      projectLabel: "ABC旧案件",
      targetYearMonth: "202404",
      availableMonths: ["2023年11月", "2023年12月"],
    });
    expect(selects(page)).toEqual(["select:0:c1", "select:0:c3"]);
  });

  it("reports the missing day of a candidate that has the month and tries no later one", async () => {
    const page = servicePage({
      contracts: [ABC, ABC_EXTRA],
      rows: [
        ["4/4(木)", "09:00", "18:00", "8時間", "設計"],
        ["04/05", "09:00", "18:00", "8時間", "設計"],
      ],
    });
    expect(await run(page)).toEqual({
      status: "daily_row_not_found",
      targetYearMonth: "202404",
      targetDate: "2024-04-05",
      availableDates: ["4/4", "04/05"],
    });
    expect(selects(page)).toEqual([]);
  });

  it("reads a timesheet page whose noscript fallback holds the login link", async () => {
    const fallback = '<noscript><a href="/login/">アカウントでログイン</a></noscript>';
    const page = servicePage({
      render: ({ contract, month }) => {
        const capture = timesheetPage({
          contracts: [XYZ, ABC],
          contract: contract.value,
          months: contract.months,
          month,
        });
        return { ...capture, html: capture.html.replace("<body>", `<body>${fallback}`) };
      },
    });
    expect(await run(page)).toMatchObject({ status: "success", monthlyWorkTime: "120時間0分" });
    expect(page.count("clickLogin")).toBe(0);
  });

  it("reports project_not_found with the contracts when no option matches", async () => {
    const page = servicePage();
    expect(await run(page, { projectKeywords: ["abc", " "] })).toEqual({
      status: "project_not_found",
      projectKeywords: ["abc", " "],
      availableContracts: ["XYZ保守", "ABC案件"],
    });
    expect(page.window).toBe("visible");
  });
});

describe("fetchTimesheet: waiting for the page", () => {
  it("never sees a contract switch whose month options stay the same as rendered", async () => {
    const twin: ContractSpec = { ...ABC, months: XYZ.months };
    const page = servicePage({ contracts: [XYZ, twin], contract: "c0", month: "202404" });
    expect(await run(page)).toEqual({ status: "render_timeout", step: "contract" });
    expect(page.count("capture")).toBe(1 + 50);
    expect(page.count("wait:300")).toBe(49);
  });

  it("does not take a page whose heading names another month as showing the month", async () => {
    const page = servicePage({ month: "202402", heading: "2024年2月の勤怠" });
    expect(await run(page)).toEqual({ status: "render_timeout", step: "year_month" });
    expect(selects(page)).toEqual(["select:1:202404"]);
    expect(page.count("capture")).toBe(1 + 50);
  });

  it("gives structure_changed after 50 failed captures", async () => {
    const page = servicePage({ failCaptures: true });
    const start = Date.now();
    expect(await run(page)).toEqual({ status: "structure_changed", reason: "select_missing" });
    expect(page.count("capture")).toBe(50);
    expect(page.count("wait:300")).toBe(49);
    // On the fake clock: the settle pause and 49 pauses, none after the last attempt.
    expect(Date.now() - start).toBe(500 + 49 * 300);
  });

  it("gives structure_changed when the first poll only ever sees pages without selects", async () => {
    const page = servicePage({ screen: "blank" });
    expect(await run(page)).toEqual({ status: "structure_changed", reason: "select_missing" });
    expect(page.count("capture")).toBe(50);
  });

  it("gives not_logged_in when the login click leads to a page without selects", async () => {
    const page = servicePage({ screen: "login", afterLoginClick: "blank" });
    expect(await run(page)).toEqual({ status: "not_logged_in" });
    expect(page.count("clickLogin")).toBe(1);
    expect(page.count("capture")).toBe(1 + 20);
    expect(page.count("wait:500")).toBe(1 + 19);
  });

  it("reads the timesheet that the login click leads to", async () => {
    const page = servicePage({ screen: "login" });
    expect((await run(page)).status).toBe("success");
    expect(page.log.slice(0, 5)).toEqual([
      "navigate:false",
      "wait:500",
      "capture",
      "clickLogin",
      "capture",
    ]);
  });

  it("gives not_logged_in without a click when the login page shows during a selection", async () => {
    const page = servicePage({ month: "202402", loginAfterSelects: 1 });
    expect(await run(page)).toEqual({ status: "not_logged_in" });
    expect(page.count("clickLogin")).toBe(0);
  });
});

describe("fetchTimesheet: failing page operations", () => {
  it.each<[string, unknown, string]>([
    [
      "a command's error text",
      "CrowdWorks browser window is not open",
      "CrowdWorks browser window is not open",
    ],
    ["an error object", new Error("bridge gone"), "bridge gone"],
    ["any other value", 42, "42"],
  ])("turns %s from navigate into network_error", async (_, thrown, message) => {
    const page = servicePage({ failNavigate: thrown });
    expect(await run(page)).toEqual({ status: "network_error", message });
    expect(page.log).toEqual(["navigate:false", "show"]);
  });

  it("turns a failed select into network_error", async () => {
    const page = servicePage({ month: "202402", failSelect: "select failed" });
    expect(await run(page, { showWindow: true })).toEqual({
      status: "network_error",
      message: "select failed",
    });
    expect(page.count("show")).toBe(0);
  });

  it.each<[string, Partial<FakePageOptions>, string]>([
    ["the first open", { failLoadAfter: "navigate" }, "wait:500"],
    ["a selection", { month: "202402", failLoadAfter: "select" }, "select:1:202404"],
    ["the login click", { screen: "login", failLoadAfter: "clickLogin" }, "clickLogin"],
  ])(
    "ends with network_error at the first capture of a page that failed to load after %s",
    async (_, options, before) => {
      const page = servicePage(options);
      expect(await run(page)).toEqual({ status: "network_error", message: LOAD_FAILURE });
      // No further capture, and the hidden window is shown as after any failure.
      expect(page.log.slice(-3)).toEqual([before, "capture", "show"]);
    },
  );

  it("resolves even when showing the window fails", async () => {
    const page = servicePage({ failCaptures: true, failShow: true });
    expect((await run(page)).status).toBe("structure_changed");
  });
});

describe("fetchTimesheet: screenshots and the window at the end", () => {
  it.each<[string, Partial<FakePageOptions>, boolean, object, string]>([
    ["both shots, visible window", {}, true, { monthly: "captured", daily: "captured" }, "closed"],
    ["both shots, hidden window", {}, false, { monthly: "captured", daily: "captured" }, "closed"],
    [
      "daily capture failed, visible window left as it is",
      { screenshots: ["ok", "fail"] },
      true,
      { monthly: "captured", daily: "capture_failed" },
      "visible",
    ],
    [
      "daily capture failed, hidden window shown",
      { screenshots: ["ok", "fail"] },
      false,
      { monthly: "captured", daily: "capture_failed" },
      "visible",
    ],
    [
      "no row to scroll to",
      { scrollRow: "missing" },
      false,
      { monthly: "captured", daily: "row_not_found" },
      "visible",
    ],
    [
      "the row scroll failed",
      { scrollRow: "fail" },
      false,
      { monthly: "captured", daily: "capture_failed" },
      "visible",
    ],
    [
      "monthly capture failed",
      { screenshots: ["fail", "ok"] },
      false,
      { monthly: "capture_failed", daily: "captured" },
      "visible",
    ],
    [
      "the top scroll failed: ignored",
      { scrollTop: "fail" },
      false,
      { monthly: "captured", daily: "captured" },
      "closed",
    ],
    [
      "no scrolling: monthly shot only",
      { withScroll: false },
      false,
      { monthly: "captured" },
      "closed",
    ],
  ])("%s", async (_, options, showWindow, shots, windowAfter) => {
    const page = servicePage(options);
    const result = await run(page, { showWindow });
    if (result.status !== "success") throw new Error(`unexpected ${result.status}`);
    const describeShot = (shot: typeof result.monthlyScreenshot) =>
      shot?.status === "failed" ? shot.reason : shot?.status;
    const seen: Record<string, string | undefined> = {
      monthly: describeShot(result.monthlyScreenshot),
    };
    if ("dailyScreenshot" in result) seen.daily = describeShot(result.dailyScreenshot);
    expect(seen).toEqual(shots);
    expect(page.window).toBe(windowAfter);
  });

  it("closes the window and adds no screenshot keys without screenshot support", async () => {
    const page = servicePage({ withScreenshots: false });
    const result = await run(page);
    expect(result.status).toBe("success");
    expect(result).not.toHaveProperty("monthlyScreenshot");
    expect(result).not.toHaveProperty("dailyScreenshot");
    expect(page.log.slice(-2)).toEqual(["capture", "close"]);
  });

  it.each([
    [false, ["show"]],
    [true, []],
  ])(
    "after a failed fetch with showWindow %s the window calls are %j",
    async (showWindow, calls) => {
      const page = servicePage({ contracts: [XYZ], contract: "c0" });
      await run(page, { showWindow });
      expect(page.log.filter((entry) => entry === "show" || entry === "close")).toEqual(calls);
    },
  );

  it("resolves when closing the window fails", async () => {
    const page = servicePage({ failClose: true });
    expect((await run(page)).status).toBe("success");
  });
});

describe("fetchTimesheet: one fetch at a time", () => {
  it("starts a second fetch on the same window only after the first has ended", async () => {
    const page = servicePage({ month: "202402" });
    const operations = page.build();
    const first = fetchTimesheet(request, operations);
    const second = fetchTimesheet({ ...request, targetDate: "2024-04-04" }, operations);
    await vi.runAllTimersAsync();
    expect((await first).status).toBe("success");
    expect(await second).toMatchObject({
      status: "success",
      date: "2024-04-04",
      dailyWorkTime: "8時間0分",
    });
    expect(page.log.indexOf("close")).toBeLessThan(page.log.lastIndexOf("navigate:false"));
    expect(page.count("navigate")).toBe(2);
  });
});

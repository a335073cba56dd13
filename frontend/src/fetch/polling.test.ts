import type { TimesheetCapture } from "../api/types";
import { LOGIN_PAGE, pageHtml, selectHtml } from "../test/timesheetPages";
import type { PageOperations } from "./pageOperations";
import { waitForRender } from "./polling";

type Answer = "login" | "blank" | "old" | "new" | "fail";

const option = (value: string) => [{ value, text: value }];
const timesheet = (month: string): TimesheetCapture => ({
  html: pageHtml(selectHtml(option("c1")), selectHtml(option(month))),
  selectedValues: ["c1", month],
});

const pages: Record<Exclude<Answer, "fail">, TimesheetCapture> = {
  login: { html: LOGIN_PAGE, selectedValues: [] },
  blank: { html: pageHtml("<p>loading</p>"), selectedValues: [] },
  old: timesheet("202403"),
  new: timesheet("202404"),
};

/** Answers the captures in order; the last answer repeats. */
function scripted(answers: Answer[]): { operations: PageOperations; captures: () => number } {
  let count = 0;
  const unused = () => Promise.reject(new Error("not used"));
  const operations: PageOperations = {
    navigate: unused,
    selectOption: unused,
    clickLogin: unused,
    showBrowser: unused,
    closeBrowser: unused,
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    capture: async () => {
      const answer = answers[Math.min(count, answers.length - 1)] ?? "fail";
      count += 1;
      if (answer === "fail") throw "capture timed out";
      return pages[answer];
    },
  };
  return { operations, captures: () => count };
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("waitForRender", () => {
  it.each<[string, Answer[], string, number]>([
    ["the page renders after a few captures", ["old", "fail", "old", "new"], "rendered", 4],
    ["the login page stops the wait at once", ["old", "login", "new"], "not_logged_in", 2],
    ["no capture succeeds", ["fail"], "structure_changed", 50],
    [
      "the last successful capture had no selects",
      ["old", "blank", "fail"],
      "structure_changed",
      50,
    ],
    ["a failed capture keeps the last timesheet page", ["old", "fail"], "render_timeout", 50],
    ["the page never changes", ["old"], "render_timeout", 50],
  ])("%s", async (_, answers, outcome, captures) => {
    const script = scripted(answers);
    const promise = waitForRender(
      script.operations,
      (page) => page.selectedValues[1] === "202404",
      "year_month",
    );
    await vi.runAllTimersAsync();
    const wait = await promise;
    const seen = wait.kind === "rendered" ? "rendered" : wait.result.status;
    expect(seen).toBe(outcome);
    if (wait.kind === "failed" && wait.result.status === "render_timeout") {
      expect(wait.result.step).toBe("year_month");
    }
    expect(script.captures()).toBe(captures);
  });
});

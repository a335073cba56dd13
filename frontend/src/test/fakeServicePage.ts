// A scripted imitation of the service window behind PageOperations: it keeps the page's
// selects, renders a selection only after a few captures (as the real page does after its
// change event), answers the login page until the login link is clicked, and records every
// operation in order.
import type { PageOperations } from "../fetch/pageOperations";
import type { ScrollTarget, TimesheetCapture } from "../api/types";
import {
  DEFAULT_ROWS,
  LOGIN_PAGE,
  pageHtml,
  timesheetPage,
  type OptionSpec,
} from "./timesheetPages";

export interface ContractSpec extends OptionSpec {
  months: readonly OptionSpec[];
}

export type Screen = "timesheet" | "login" | "blank";

/** What a capture of a page that failed to load rejects with. */
export const LOAD_FAILURE =
  "the CrowdWorks page failed to load: Could not connect to 127.0.0.1: Connection refused " +
  "(http://127.0.0.1:9/timesheets)";
export type WindowState = "none" | "visible" | "hidden" | "closed";

export interface FakePageOptions {
  contracts: readonly ContractSpec[];
  contract: string;
  month: string;
  /** Captures that still show the previous page after a select (default 1). */
  renderLag?: number;
  /** A fixed heading, e.g. one naming another month than the one selected. */
  heading?: string;
  rows?: readonly (readonly string[])[];
  screen?: Screen;
  /** What the login click leads to (default: the timesheet page). */
  afterLoginClick?: Screen;
  /** The page turns into the login page after this many selects. */
  loginAfterSelects?: number;
  failCaptures?: boolean;
  /** The page fails to load after this operation: every later capture rejects with LOAD_FAILURE. */
  failLoadAfter?: "navigate" | "select" | "clickLogin";
  failNavigate?: unknown;
  failSelect?: unknown;
  failShow?: boolean;
  failClose?: boolean;
  /** Screenshot answers in order ("fail" rejects); the last repeats. */
  screenshots?: readonly ("ok" | "fail")[];
  withScreenshots?: boolean;
  withScroll?: boolean;
  scrollTop?: "ok" | "fail";
  scrollRow?: "found" | "missing" | "fail";
  /** Latencies of the operations in ms (0 answers without a timer). */
  latency?: Partial<Record<"navigate" | "capture" | "select" | "scroll" | "screenshot", number>>;
  /** Builds the HTML of a timesheet page (the benchmarks pass bigger pages). */
  render?: (state: { contract: ContractSpec; month: string }) => TimesheetCapture;
}

interface Shown {
  contract: string;
  month: string;
}

export class FakeServicePage {
  readonly log: string[] = [];
  window: WindowState = "none";
  private screen: Screen;
  private shown: Shown;
  private selected: Shown;
  private lagLeft = 0;
  private selects = 0;
  private shots = 0;
  private loadFailed = false;

  constructor(private readonly options: FakePageOptions) {
    this.screen = options.screen ?? "timesheet";
    this.shown = { contract: options.contract, month: options.month };
    this.selected = { ...this.shown };
  }

  count(prefix: string): number {
    return this.log.filter((entry) => entry.startsWith(prefix)).length;
  }

  private async delay(kind: keyof NonNullable<FakePageOptions["latency"]>) {
    const ms = this.options.latency?.[kind] ?? 0;
    if (ms > 0) await new Promise((resolve) => setTimeout(resolve, ms));
  }

  private contractSpec(value: string): ContractSpec {
    const spec = this.options.contracts.find((contract) => contract.value === value);
    if (!spec) throw new Error(`unknown contract ${value}`);
    return spec;
  }

  private renderTimesheet(): TimesheetCapture {
    const contract = this.contractSpec(this.shown.contract);
    if (this.options.render) return this.options.render({ contract, month: this.shown.month });
    return timesheetPage({
      contracts: this.options.contracts,
      contract: contract.value,
      months: contract.months,
      month: this.shown.month,
      rows: this.options.rows ?? DEFAULT_ROWS,
      ...(this.options.heading !== undefined ? { heading: this.options.heading } : {}),
    });
  }

  readonly operations: PageOperations = {
    navigate: async (visible) => {
      this.log.push(`navigate:${visible}`);
      await this.delay("navigate");
      if (this.options.failNavigate !== undefined) throw this.options.failNavigate;
      this.window = visible ? "visible" : "hidden";
      this.loadFailed ||= this.options.failLoadAfter === "navigate";
    },
    capture: async () => {
      this.log.push("capture");
      await this.delay("capture");
      if (this.loadFailed) throw LOAD_FAILURE;
      if (this.options.failCaptures) throw "timed out waiting for the CrowdWorks page";
      if (this.lagLeft > 0) {
        this.lagLeft -= 1;
      } else {
        this.shown = { ...this.selected };
      }
      if (this.screen === "login") return { html: LOGIN_PAGE, selectedValues: [] };
      if (this.screen === "blank")
        return { html: pageHtml("<p>読み込み中</p>"), selectedValues: [] };
      return this.renderTimesheet();
    },
    selectOption: async (selectIndex, optionValue) => {
      this.log.push(`select:${selectIndex}:${optionValue}`);
      await this.delay("select");
      if (this.options.failSelect !== undefined) throw this.options.failSelect;
      this.selects += 1;
      if (selectIndex === 0) {
        const months = this.contractSpec(optionValue).months;
        this.selected = { contract: optionValue, month: months[months.length - 1]?.value ?? "" };
      } else {
        this.selected = { ...this.selected, month: optionValue };
      }
      this.lagLeft = this.options.renderLag ?? 1;
      if (this.selects === this.options.loginAfterSelects) this.screen = "login";
      this.loadFailed ||= this.options.failLoadAfter === "select";
    },
    clickLogin: async () => {
      this.log.push("clickLogin");
      this.screen = this.options.afterLoginClick ?? "timesheet";
      this.loadFailed ||= this.options.failLoadAfter === "clickLogin";
    },
    showBrowser: async () => {
      this.log.push("show");
      if (this.options.failShow) throw "CrowdWorks browser window is not open";
      if (this.window !== "closed" && this.window !== "none") this.window = "visible";
    },
    closeBrowser: async () => {
      this.log.push("close");
      if (this.options.failClose) throw "close failed";
      this.window = "closed";
    },
    wait: async (ms) => {
      this.log.push(`wait:${ms}`);
      await new Promise((resolve) => setTimeout(resolve, ms));
    },
  };

  /** Operations with the screenshot and scroll members as the options ask. */
  build(): PageOperations {
    const operations: PageOperations = { ...this.operations };
    if (this.options.withScreenshots ?? true) {
      operations.captureScreenshot = async () => {
        this.log.push("screenshot");
        await this.delay("screenshot");
        const answers = this.options.screenshots ?? ["ok"];
        const answer = answers[Math.min(this.shots, answers.length - 1)];
        this.shots += 1;
        if (answer === "fail") throw "timed out waiting for the screenshot";
        return `data:image/png;base64,SHOT${this.shots}`;
      };
    }
    if (this.options.withScroll ?? true) {
      operations.scrollPage = async (target: ScrollTarget) => {
        this.log.push(target.kind === "top" ? "scroll:top" : `scroll:${target.monthDay}`);
        await this.delay("scroll");
        if (target.kind === "top") {
          if (this.options.scrollTop === "fail") throw "scroll channel closed unexpectedly";
          return true;
        }
        const row = this.options.scrollRow ?? "found";
        if (row === "fail") throw "timed out waiting for the CrowdWorks page to finish scrolling";
        return row === "found";
      };
    }
    return operations;
  }
}

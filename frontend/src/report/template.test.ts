import { fillTemplate, replacePlaceholders, type ReportValues } from "./template";

const values: ReportValues = {
  template: "",
  date: "2026-04-05",
  todayWorkTime: "8時間30分",
  monthlyWorkTime: "120時間0分",
  remainingTime: "40時間0分",
  details: "実装とレビュー",
};

describe("fillTemplate", () => {
  it.each([
    [
      "only the exact names",
      "{{date}} {{weather}} {{ date }} {{Date}}",
      "2026-04-05 {{weather}} {{ date }} {{Date}}",
    ],
    [
      "all six names",
      "{{date}}|{{today_work_time}}|{{monthly_work_time}}|{{remaining_time}}|{{over_time}}|{{details}}",
      "2026-04-05|8時間30分|120時間0分|40時間0分|0時間0分|実装とレビュー",
    ],
    ["three braces on each side", "{{{date}}}", "{2026-04-05}"],
    ["repeated names", "{{date}}{{date}}", "2026-04-052026-04-05"],
    ["unclosed and empty braces", "{{date} {{}} {{date", "{{date} {{}} {{date"],
    ["no placeholders", "日報\n以上", "日報\n以上"],
  ])("%s", (_, template, expected) => {
    expect(fillTemplate({ ...values, template })).toBe(expected);
  });

  it.each([
    [
      "a placeholder in the details stays as written",
      "{{date}}と{{over_time}}",
      "{{date}}と{{over_time}}",
    ],
    ["replacement patterns have no meaning", "$& $1 $$ $'", "$& $1 $$ $'"],
  ])("inserts values literally: %s", (_, details, expected) => {
    expect(fillTemplate({ ...values, template: "[{{details}}]", details })).toBe(`[${expected}]`);
  });

  it("always writes over-time as 0時間0分", () => {
    expect(fillTemplate({ ...values, template: "{{over_time}}", remainingTime: "1時間" })).toBe(
      "0時間0分",
    );
  });
});

describe("replacePlaceholders", () => {
  it("leaves names that only exist on the object's prototype alone", () => {
    expect(replacePlaceholders("{{toString}} {{constructor}} {{a}}", { a: "A" })).toBe(
      "{{toString}} {{constructor}} A",
    );
  });

  it("does not rescan a value that forms a new placeholder with its neighbours", () => {
    expect(replacePlaceholders("{{open}}b}}", { open: "{{a", a: "X" })).toBe("{{ab}}");
  });
});

/** The placeholders that the report template understands, with what they stand for. */
export const TEMPLATE_TOKENS = [
  { token: "{{date}}", description: "対象日" },
  { token: "{{today_work_time}}", description: "当日の実働時間" },
  { token: "{{monthly_work_time}}", description: "今月の合計実働時間" },
  { token: "{{remaining_time}}", description: "今月の残り時間" },
  { token: "{{over_time}}", description: "超過時間" },
  { token: "{{details}}", description: "内訳（下書き）" },
] as const;

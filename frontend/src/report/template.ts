// Filling the report template.

/** Fixed text of "{{over_time}}". */
export const OVER_TIME_TEXT = "0時間0分";

export interface ReportValues {
  template: string;
  date: string;
  todayWorkTime: string;
  monthlyWorkTime: string;
  remainingTime: string;
  details: string;
}

const PLACEHOLDER = /\{\{(\w+)\}\}/g;

/**
 * One left-to-right pass over the template: each "{{name}}" whose name is a key of `values`
 * becomes that value as it stands (never scanned again); any other match stays unchanged.
 */
export function replacePlaceholders(
  template: string,
  values: Readonly<Record<string, string>>,
): string {
  return template.replace(PLACEHOLDER, (match, name: string) =>
    Object.hasOwn(values, name) ? (values[name] ?? match) : match,
  );
}

export function fillTemplate(values: ReportValues): string {
  return replacePlaceholders(values.template, {
    date: values.date,
    today_work_time: values.todayWorkTime,
    monthly_work_time: values.monthlyWorkTime,
    remaining_time: values.remainingTime,
    over_time: OVER_TIME_TEXT,
    details: values.details,
  });
}

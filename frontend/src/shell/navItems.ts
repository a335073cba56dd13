export interface NavItem {
  /** The hash route. */
  path: string;
  label: string;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { path: "/", label: "日報作成" },
  { path: "/projects", label: "案件設定" },
  { path: "/template", label: "テンプレート設定" },
  { path: "/settings", label: "設定" },
  { path: "/info", label: "情報" },
];

/**
 * "/" is active only on "/" itself; any other entry also on the paths below it. The comparison
 * is case-sensitive.
 */
export function isNavItemActive(pathname: string, itemPath: string): boolean {
  if (itemPath === "/") return pathname === "/";
  return pathname === itemPath || pathname.startsWith(`${itemPath}/`);
}

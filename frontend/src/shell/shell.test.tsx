import { act, render, screen, within } from "@testing-library/react";
import { HashRouter } from "react-router";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "../App";
import { isNavItemActive, NAV_ITEMS } from "./navItems";

// The screens have their own tests; here each one only has to say which it is.
vi.mock("../report/ReportScreen", () => ({ ReportScreen: () => <h1>report screen</h1> }));
vi.mock("../projects/ProjectKeywordsScreen", () => ({
  ProjectKeywordsScreen: () => <h1>keywords screen</h1>,
}));
vi.mock("../template/TemplateScreen", () => ({ TemplateScreen: () => <h1>template screen</h1> }));
vi.mock("../settings/SettingsScreen", () => ({ SettingsScreen: () => <h1>settings screen</h1> }));
vi.mock("../info/InfoScreen", () => ({ InfoScreen: () => <h1>info screen</h1> }));
vi.mock("../native", () => ({
  checkUpdate: vi.fn(async () => ({
    rid: 1,
    version: "9.9.9",
    currentVersion: "1.1.0",
    notes: null,
    date: null,
  })),
  downloadAndInstallUpdate: vi.fn(),
  relaunch: vi.fn(),
}));

describe("isNavItemActive", () => {
  it.each<[string, string, boolean]>([
    ["/", "/", true],
    ["/projects", "/", false],
    ["/anything", "/", false],
    ["/projects", "/projects", true],
    ["/projects/3", "/projects", true],
    ["/projects/", "/projects", true],
    ["/projectsx", "/projects", false],
    ["/Projects", "/projects", false],
    ["/", "/projects", false],
    ["/settings", "/template", false],
  ])("path %s, entry %s: %s", (pathname, itemPath, active) => {
    expect(isNavItemActive(pathname, itemPath)).toBe(active);
  });
});

async function renderAt(hash: string) {
  window.location.hash = hash;
  const rendered = render(
    <HashRouter>
      <App />
    </HashRouter>,
  );
  await act(async () => {});
  return rendered;
}

describe("App", () => {
  beforeEach(() => {
    window.location.hash = "";
  });

  it("lists the entries in order, as hash links", async () => {
    await renderAt("#/");
    const nav = screen.getByRole("navigation", { name: "画面切り替え" });
    expect(nav).toHaveClass("app-shell__nav");
    expect(within(nav).getByText("Dorvale")).toHaveClass("app-shell__brand");
    const links = within(nav).getAllByRole("link");
    expect(links.map((link) => [link.textContent, link.getAttribute("href")])).toEqual(
      NAV_ITEMS.map((item) => [item.label, `#${item.path}`]),
    );
    expect(NAV_ITEMS.map((item) => item.label)).toEqual([
      "日報作成",
      "案件設定",
      "テンプレート設定",
      "設定",
      "情報",
    ]);
  });

  it.each<[string, string, string]>([
    ["#/", "report screen", "日報作成"],
    ["", "report screen", "日報作成"],
    ["#/projects", "keywords screen", "案件設定"],
    ["#/template", "template screen", "テンプレート設定"],
    ["#/settings", "settings screen", "設定"],
    ["#/info", "info screen", "情報"],
  ])("at %s shows the %s inside the shell with %s active", async (hash, heading, label) => {
    await renderAt(hash);
    const main = screen.getByRole("main");
    expect(main).toHaveClass("app-shell__main");
    expect(within(main).getByRole("heading")).toHaveTextContent(heading);
    const current = screen.getAllByRole("link").filter((link) => link.hasAttribute("aria-current"));
    expect(current).toHaveLength(1);
    expect(current[0]).toHaveTextContent(label);
    expect(current[0]).toHaveAttribute("aria-current", "page");
    expect(current[0]).toHaveClass("app-shell__nav-link", "app-shell__nav-link--active");
  });

  it.each(["/nowhere", "/Projects", "/INFO"])(
    "renders neither the shell nor a screen at #%s, only the banner, and the router warns",
    async (path) => {
      const consoleWarn = vi.spyOn(console, "warn").mockImplementation(() => {});
      try {
        const { container } = await renderAt(`#${path}`);
        expect(screen.queryByRole("navigation")).toBeNull();
        expect(screen.queryByRole("heading")).toBeNull();
        expect(container.querySelector(".update-banner")).toHaveTextContent(
          "新しいバージョン 9.9.9 が利用できます。",
        );
        // The router's development build warns once per render; nothing else may warn.
        expect(new Set(consoleWarn.mock.calls.map((args) => args.join(" ")))).toEqual(
          new Set([`No routes matched location "${path}" `]),
        );
      } finally {
        consoleWarn.mockRestore();
      }
    },
  );

  it("shows the update banner beside the shell after the start-up check", async () => {
    await renderAt("#/projects");
    expect(screen.getByRole("status")).toHaveClass("update-banner");
  });
});

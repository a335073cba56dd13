import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { SaveStatus } from "../settings/useSettings";
import { AutosaveStatusLine } from "./AutosaveStatusLine";
import { deriveAutosaveStatus, type AutosaveStatus } from "./useAutosave";

describe("deriveAutosaveStatus", () => {
  it.each<[SaveStatus, boolean, AutosaveStatus]>([
    ["saving", false, "saving"],
    ["saving", true, "saving"],
    ["error", false, "error"],
    ["error", true, "error"],
    ["saved", true, "dirty"],
    ["saved", false, "saved"],
  ])("save status %s, dirty %s gives %s", (saveStatus, dirty, expected) => {
    expect(deriveAutosaveStatus(saveStatus, dirty)).toBe(expected);
  });
});

describe("AutosaveStatusLine", () => {
  it.each<[AutosaveStatus, string, string]>([
    ["saving", "status--busy", "保存中…"],
    ["error", "status--error", "保存に失敗しました。"],
    ["dirty", "status--warn", "未保存の変更があります"],
    ["saved", "status--ok", "保存しました"],
  ])("%s shows the %s line %s", (status, toneClass, text) => {
    render(<AutosaveStatusLine status={status} onRetry={() => {}} />);
    const line = screen.getByRole("status");
    expect(line.tagName).toBe("P");
    expect(line).toHaveClass("status", toneClass);
    expect(line.querySelector(".status__dot")).toHaveAttribute("aria-hidden", "true");
    expect(screen.getByText(text).tagName).toBe("SPAN");
    expect(screen.queryAllByRole("button")).toHaveLength(status === "error" ? 1 : 0);
  });

  it("offers a plain retry button on failure", () => {
    const onRetry = vi.fn();
    render(<AutosaveStatusLine status="error" onRetry={onRetry} />);
    const retry = screen.getByRole("button", { name: "再試行" });
    expect(retry).toHaveAttribute("type", "button");
    expect(retry).toHaveClass("autosave-status__retry");
    fireEvent.click(retry);
    expect(onRetry).toHaveBeenCalledTimes(1);
  });
});

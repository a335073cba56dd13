import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { getVersion, openUrl } from "../native";
import { deferred } from "../test/settingsBackend";
import { SUPPORT_URL, THIRD_PARTY_CREDITS } from "./credits";
import { InfoScreen } from "./InfoScreen";

vi.mock("../native", () => ({ getVersion: vi.fn(), openUrl: vi.fn() }));

beforeEach(() => {
  vi.clearAllMocks();
  vi.mocked(getVersion).mockResolvedValue("1.1.0");
  vi.mocked(openUrl).mockResolvedValue(undefined);
});

async function renderScreen() {
  const rendered = render(<InfoScreen />);
  await act(async () => {});
  return rendered;
}

describe("InfoScreen", () => {
  it("shows the version once it is known", async () => {
    const answer = deferred<string>();
    vi.mocked(getVersion).mockReturnValue(answer.promise);
    render(<InfoScreen />);
    expect(screen.getByText("バージョン 読み込み中…")).toBeInTheDocument();
    await act(async () => answer.resolve("1.1.0"));
    expect(screen.getByText("バージョン 1.1.0")).toBeInTheDocument();
  });

  it("shows 不明 when the version cannot be had", async () => {
    vi.mocked(getVersion).mockRejectedValue("no app");
    await renderScreen();
    expect(screen.getByText("バージョン 不明")).toBeInTheDocument();
  });

  it("opens the support page with the system's handler, not in the window", async () => {
    await renderScreen();
    const link = screen.getByRole("link", { name: "☕ Ko-fi で応援する" });
    expect(link).toHaveAttribute("href", SUPPORT_URL);
    expect(link).toHaveAttribute("target", "_blank");
    expect(link).toHaveAttribute("rel", "noopener");
    expect(SUPPORT_URL).toMatch(/^https:\/\/ko-fi\.com\/\w+$/);

    const followed = fireEvent.click(link);
    expect(followed).toBe(false);
    expect(openUrl).toHaveBeenCalledWith(SUPPORT_URL);
  });

  it("shows nothing when the support page cannot be opened", async () => {
    vi.mocked(openUrl).mockRejectedValue("not allowed");
    const { container } = await renderScreen();
    const before = container.innerHTML;
    fireEvent.click(screen.getByRole("link", { name: "☕ Ko-fi で応援する" }));
    await act(async () => {});
    expect(container.innerHTML).toBe(before);
  });

  it("lists the credits in order under its cards", async () => {
    await renderScreen();
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("情報");
    expect(screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent)).toEqual([
      "開発を支援",
      "免責事項",
      "商標",
      "第三者ライセンス",
    ]);
    expect(screen.getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      ...THIRD_PARTY_CREDITS,
    ]);
    expect(
      screen.getByText(/"クラウドワークス" は株式会社クラウドワークスの商標です。/),
    ).toBeInTheDocument();
  });
});

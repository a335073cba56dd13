import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { checkUpdate, downloadAndInstallUpdate, relaunch, type UpdateMetadata } from "../native";
import { deferred } from "../test/settingsBackend";
import { UpdateBanner } from "./UpdateBanner";
import { UpdateCard } from "./UpdateCard";
import { UpdateProvider } from "./UpdateProvider";
import { useUpdate } from "./updateContext";
import { errorMessage } from "./updater";
import { useUpdater, type UpdateState } from "./useUpdater";

vi.mock("../native", () => ({
  checkUpdate: vi.fn(),
  downloadAndInstallUpdate: vi.fn(),
  relaunch: vi.fn(),
}));

function offered(version: string, notes: string | null = null): UpdateMetadata {
  return { rid: 7, version, currentVersion: "1.1.0", notes, date: null };
}

beforeEach(() => {
  vi.clearAllMocks();
  vi.mocked(checkUpdate).mockResolvedValue(null);
  vi.mocked(downloadAndInstallUpdate).mockResolvedValue(undefined);
  vi.mocked(relaunch).mockResolvedValue(undefined);
});

function renderUpdater() {
  return renderHook(() => useUpdater({ checkOnMount: false }));
}

async function run(action: () => Promise<void>) {
  await act(action);
}

describe("useUpdater check", () => {
  it.each<[string, () => void, Partial<UpdateState>]>([
    [
      "finds an update",
      () => vi.mocked(checkUpdate).mockResolvedValue(offered("1.2.0", "fixes")),
      { state: "available", version: "1.2.0", notes: "fixes", error: null },
    ],
    [
      "finds none",
      () => vi.mocked(checkUpdate).mockResolvedValue(null),
      { state: "upToDate", version: null, notes: null, error: null },
    ],
    [
      "fails",
      () => vi.mocked(checkUpdate).mockRejectedValue("manifest unreachable"),
      { state: "failed", version: null, notes: null, error: "manifest unreachable" },
    ],
  ])("a check that %s", async (_, arrange, expected) => {
    arrange();
    const { result } = renderUpdater();
    expect(result.current.state).toBe("idle");
    await run(() => result.current.check());
    expect(result.current).toMatchObject(expected);
  });

  it("shows checking while the check runs", async () => {
    const answer = deferred<UpdateMetadata | null>();
    vi.mocked(checkUpdate).mockReturnValue(answer.promise);
    const { result } = renderUpdater();
    let checking!: Promise<void>;
    act(() => {
      checking = result.current.check();
    });
    expect(result.current.state).toBe("checking");
    await run(async () => {
      answer.resolve(null);
      await checking;
    });
    expect(result.current.state).toBe("upToDate");
  });

  it("a failed check keeps the known version but forgets the update", async () => {
    vi.mocked(checkUpdate).mockResolvedValueOnce(offered("1.2.0"));
    const { result } = renderUpdater();
    await run(() => result.current.check());
    vi.mocked(checkUpdate).mockRejectedValueOnce(new Error("offline"));
    await run(() => result.current.check());
    expect(result.current).toMatchObject({ state: "failed", version: "1.2.0", error: "offline" });

    await run(() => result.current.install());
    expect(downloadAndInstallUpdate).not.toHaveBeenCalled();
    expect(result.current.state).toBe("failed");
  });
});

describe("useUpdater install and dismiss", () => {
  async function renderWithUpdate() {
    vi.mocked(checkUpdate).mockResolvedValue(offered("1.2.0", "notes"));
    const rendered = renderUpdater();
    await run(() => rendered.result.current.check());
    return rendered;
  }

  it("does nothing without an update", async () => {
    const { result } = renderUpdater();
    await run(() => result.current.install());
    expect(result.current.state).toBe("idle");
    expect(downloadAndInstallUpdate).not.toHaveBeenCalled();
  });

  it("downloads the found update, then restarts", async () => {
    const { result } = await renderWithUpdate();
    const download = deferred();
    vi.mocked(downloadAndInstallUpdate).mockReturnValue(download.promise);
    let installing!: Promise<void>;
    act(() => {
      installing = result.current.install();
    });
    expect(result.current.state).toBe("installing");
    expect(downloadAndInstallUpdate).toHaveBeenCalledWith(7);
    expect(relaunch).not.toHaveBeenCalled();
    await run(async () => {
      download.resolve();
      await installing;
    });
    expect(relaunch).toHaveBeenCalledTimes(1);
  });

  it.each<[string, () => void]>([
    [
      "the download",
      () => vi.mocked(downloadAndInstallUpdate).mockRejectedValueOnce("bad signature"),
    ],
    ["the restart", () => vi.mocked(relaunch).mockRejectedValueOnce("bad signature")],
  ])(
    "a failure of %s goes back to available with the message; a second try runs",
    async (_, fail) => {
      const { result } = await renderWithUpdate();
      fail();
      await run(() => result.current.install());
      expect(result.current).toMatchObject({
        state: "available",
        version: "1.2.0",
        notes: "notes",
        error: "bad signature",
      });

      await run(() => result.current.install());
      expect(downloadAndInstallUpdate).toHaveBeenCalledTimes(2);
      expect(result.current.error).toBeNull();
    },
  );

  it("dismiss keeps the update installable", async () => {
    const { result } = await renderWithUpdate();
    act(() => result.current.dismiss());
    expect(result.current).toMatchObject({ state: "dismissed", version: "1.2.0" });
    await run(() => result.current.install());
    expect(downloadAndInstallUpdate).toHaveBeenCalledTimes(1);
  });
});

describe("UpdateProvider", () => {
  function StateProbe() {
    return <p data-testid="state">{useUpdate().state}</p>;
  }

  it("checks once on mount, also under strict mode", async () => {
    const { rerender } = render(
      <StrictMode>
        <UpdateProvider>
          <StateProbe />
        </UpdateProvider>
      </StrictMode>,
    );
    await act(async () => {});
    rerender(
      <StrictMode>
        <UpdateProvider>
          <StateProbe />
        </UpdateProvider>
      </StrictMode>,
    );
    await act(async () => {});
    expect(checkUpdate).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("state")).toHaveTextContent("upToDate");
  });

  it("useUpdate outside a provider is a programming error", () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useUpdate())).toThrow(
      "useUpdate must be used within an UpdateProvider",
    );
    consoleError.mockRestore();
  });
});

describe("errorMessage", () => {
  it.each<[unknown, string]>([
    [new Error("boom"), "boom"],
    ["plain text", "plain text"],
    [42, "42"],
  ])("%s gives %s", (value, expected) => {
    expect(errorMessage(value)).toBe(expected);
  });
});

function stateOf(overrides: Partial<UpdateState>): UpdateState {
  return {
    state: "idle",
    version: null,
    notes: null,
    error: null,
    check: vi.fn(async () => {}),
    install: vi.fn(async () => {}),
    dismiss: vi.fn(),
    ...overrides,
  };
}

describe("UpdateBanner", () => {
  it.each(["idle", "checking", "upToDate", "failed", "dismissed"] as const)(
    "is hidden in %s",
    (state) => {
      const { container } = render(<UpdateBanner update={stateOf({ state, version: "1.2.0" })} />);
      expect(container).toBeEmptyDOMElement();
    },
  );

  it("offers the update with its notes; the buttons install and dismiss", () => {
    const update = stateOf({ state: "available", version: "1.2.0", notes: "line 1\nline 2" });
    const { container } = render(<UpdateBanner update={update} />);
    const banner = screen.getByRole("status");
    expect(banner).toHaveClass("update-banner");
    expect(banner).toHaveAttribute("aria-live", "polite");
    expect(container.querySelector(".update-banner__title")).toHaveTextContent(
      "新しいバージョン 1.2.0 が利用できます。",
    );
    expect(container.querySelector(".update-banner__notes")?.textContent).toBe("line 1\nline 2");
    expect(screen.queryByRole("alert")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "今すぐ更新" }));
    fireEvent.click(screen.getByRole("button", { name: "後で" }));
    expect(update.install).toHaveBeenCalledTimes(1);
    expect(update.dismiss).toHaveBeenCalledTimes(1);
  });

  it("shows no notes paragraph for an update without notes, and the install error", () => {
    const { container } = render(
      <UpdateBanner update={stateOf({ state: "available", version: "1.2.0", error: "no disk" })} />,
    );
    expect(container.querySelector(".update-banner__notes")).toBeNull();
    expect(screen.getByRole("alert")).toHaveTextContent("更新の適用に失敗しました: no disk");
    expect(screen.getByRole("button", { name: "今すぐ更新" })).toBeEnabled();
  });

  it("disables both buttons while installing", () => {
    render(<UpdateBanner update={stateOf({ state: "installing", version: "1.2.0" })} />);
    expect(screen.getByRole("button", { name: "更新を適用しています…" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "後で" })).toBeDisabled();
  });
});

describe("UpdateCard", () => {
  it.each<[Partial<UpdateState>, string | null, string, boolean, string | null, boolean]>([
    // state, badge, check button, check enabled, install button, install enabled
    [{ state: "idle" }, null, "アップデートを確認", true, null, false],
    [{ state: "checking" }, null, "確認中…", false, null, false],
    [{ state: "upToDate" }, "最新版を使用しています。", "アップデートを確認", true, null, false],
    [
      { state: "available", version: "1.2.0" },
      "新しいバージョン 1.2.0 が利用できます。",
      "アップデートを確認",
      true,
      "今すぐ更新",
      true,
    ],
    [
      { state: "dismissed", version: "1.2.0" },
      "新しいバージョン 1.2.0 が利用できます。",
      "アップデートを確認",
      true,
      "今すぐ更新",
      true,
    ],
    [
      { state: "installing", version: "1.2.0" },
      "新しいバージョン 1.2.0 が利用できます。",
      "アップデートを確認",
      false,
      "更新を適用しています…",
      false,
    ],
    [{ state: "failed", version: "1.2.0" }, null, "アップデートを確認", true, null, false],
  ])("%o", (overrides, badge, checkLabel, checkEnabled, installLabel, installEnabled) => {
    const { container } = render(<UpdateCard update={stateOf(overrides)} />);
    expect(container.querySelector(".badge")?.textContent ?? null).toBe(badge);
    const buttons = screen.getAllByRole("button");
    expect(buttons[0]).toHaveTextContent(checkLabel);
    expect(buttons[0]?.hasAttribute("disabled")).toBe(!checkEnabled);
    expect(buttons[1]?.textContent ?? null).toBe(installLabel);
    if (buttons[1]) expect(buttons[1].hasAttribute("disabled")).toBe(!installEnabled);
  });

  it.each<[UpdateState["state"], string]>([
    ["failed", "アップデートの確認に失敗しました: offline"],
    ["available", "更新の適用に失敗しました: offline"],
  ])("in %s shows the error as %s", (state, text) => {
    render(<UpdateCard update={stateOf({ state, version: "1.2.0", error: "offline" })} />);
    const alert = screen.getByRole("alert");
    expect(alert).toHaveClass("alert", "alert--error");
    expect(alert.querySelector(".alert__title")?.textContent).toBe(text);
  });

  it("the buttons check and install", () => {
    const update = stateOf({ state: "available", version: "1.2.0" });
    render(<UpdateCard update={update} />);
    fireEvent.click(screen.getByRole("button", { name: "アップデートを確認" }));
    fireEvent.click(screen.getByRole("button", { name: "今すぐ更新" }));
    expect(update.check).toHaveBeenCalledTimes(1);
    expect(update.install).toHaveBeenCalledTimes(1);
  });
});

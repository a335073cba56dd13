import { act, render, renderHook, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { loadSettings, saveSettings } from "../api/commands";
import { createSettingsBackend, makeSettings, type SettingsBackend } from "../test/settingsBackend";
import { SettingsQueueProvider } from "./SettingsQueueProvider";
import { useSettings, type SavePatchOptions, type SaveStatus } from "./useSettings";
import { useSettingsDraft } from "./useSettingsDraft";

vi.mock("../api/commands");

let backend: SettingsBackend;

beforeEach(() => {
  vi.clearAllMocks();
  backend = createSettingsBackend(makeSettings({ commonTemplate: "T", detailsDraft: "D" }));
  vi.mocked(loadSettings).mockImplementation(backend.loadSettings);
  vi.mocked(saveSettings).mockImplementation(backend.saveSettings);
});

/** Renders the store and records every save status that was ever rendered. */
function renderStore() {
  const seen: SaveStatus[] = [];
  const hook = renderHook(() => {
    const store = useSettings();
    seen.push(store.saveStatus);
    return store;
  });
  return { ...hook, seen };
}

async function renderLoadedStore() {
  const rendered = renderStore();
  await waitFor(() => expect(rendered.result.current.status).toBe("ready"));
  return rendered;
}

describe("useSettings loading", () => {
  it("starts loading, then holds the loaded copy", async () => {
    const { result } = renderStore();
    expect(result.current).toMatchObject({
      status: "loading",
      settings: null,
      saveStatus: "saved",
    });
    await waitFor(() => expect(result.current.status).toBe("ready"));
    expect(result.current.settings).toEqual(backend.stored);
  });

  it("reports a failed load and keeps no copy", async () => {
    backend.failLoad = true;
    const { result } = renderStore();
    await waitFor(() => expect(result.current.status).toBe("error"));
    expect(result.current.settings).toBeNull();
  });

  it("loads once per mount, also when strict mode runs the effect twice", async () => {
    let latest: ReturnType<typeof useSettings> | null = null;
    function Probe() {
      latest = useSettings();
      return null;
    }
    render(
      <StrictMode>
        <Probe />
      </StrictMode>,
    );
    await waitFor(() => expect(latest?.status).toBe("ready"));
    expect(loadSettings).toHaveBeenCalledTimes(1);
    expect(latest!.settings).toEqual(backend.stored);
  });
});

describe("useSettings savePatch", () => {
  it("merges the patch into what is stored now and replaces the copy", async () => {
    const { result } = await renderLoadedStore();
    // Another screen stores something after this one loaded.
    backend.stored = { ...backend.stored, commonTemplate: "from another screen" };

    await act(() => result.current.savePatch({ detailsDraft: "new" }));

    const expected = {
      ...backend.stored,
      commonTemplate: "from another screen",
      detailsDraft: "new",
    };
    expect(backend.stored).toEqual(expected);
    expect(result.current.settings).toEqual(expected);
    expect(result.current.saveStatus).toBe("saved");
  });

  it("runs back-to-back saves one after the other, the second on top of the first", async () => {
    const { result } = await renderLoadedStore();
    backend.holdSaves = true;

    let first!: Promise<boolean>;
    let second!: Promise<boolean>;
    act(() => {
      first = result.current.savePatch({ detailsDraft: "draft" });
      second = result.current.savePatch({ selectedProjectKeyword: "A社" }, { silent: true });
    });
    await waitFor(() => expect(backend.heldSaves).toHaveLength(1));
    // The second save has not read the file yet: it waits for the first write.
    expect(loadSettings).toHaveBeenCalledTimes(2);

    await act(async () => backend.releaseSave());
    await waitFor(() => expect(backend.heldSaves).toHaveLength(1));
    expect(loadSettings).toHaveBeenCalledTimes(3);
    await act(async () => {
      backend.releaseSave();
      await Promise.all([first, second]);
    });

    expect(backend.stored).toMatchObject({ detailsDraft: "draft", selectedProjectKeyword: "A社" });
    expect(result.current.settings).toEqual(backend.stored);
  });

  it.each([
    ["read", "failLoad"],
    ["write", "failSave"],
  ] as const)(
    "keeps the copy and shows an error when the %s fails; later saves still run",
    async (_, flag) => {
      const { result } = await renderLoadedStore();
      const before = result.current.settings;
      backend[flag] = true;

      await act(async () => {
        await expect(result.current.savePatch({ detailsDraft: "lost" })).resolves.toBe(false);
      });
      expect(result.current.saveStatus).toBe("error");
      expect(result.current.settings).toBe(before);

      backend[flag] = false;
      await act(async () => {
        await expect(result.current.savePatch({ detailsDraft: "kept" })).resolves.toBe(true);
      });
      expect(result.current.saveStatus).toBe("saved");
      expect(backend.stored.detailsDraft).toBe("kept");
    },
  );

  /** Starts a save with the write held back and answers the save status shown meanwhile. */
  async function statusWhileWriting(
    store: { current: ReturnType<typeof useSettings> },
    patch: Parameters<ReturnType<typeof useSettings>["savePatch"]>[0],
    options?: SavePatchOptions,
  ): Promise<SaveStatus> {
    backend.holdSaves = true;
    let saving!: Promise<boolean>;
    // Inside act the status set before the write is rendered before act returns; outside it
    // that render would wait for the scheduler, which a busy machine can put after the check.
    await act(async () => {
      saving = store.current.savePatch(patch, options);
      await vi.waitFor(() => expect(backend.heldSaves).toHaveLength(1));
    });
    const shown = store.current.saveStatus;
    await act(async () => {
      backend.releaseSave();
      await saving;
    });
    backend.holdSaves = false;
    return shown;
  }

  it.each<[string, SavePatchOptions | undefined, SaveStatus]>([
    ["no options", undefined, "saving"],
    ["empty options", {}, "saving"],
    ["silent false", { silent: false }, "saving"],
    ["silent true", { silent: true }, "saved"],
    ["a truthy non-boolean silent", { silent: 1 as unknown as boolean }, "saving"],
  ])("with %s the status during the write is %s", async (_, options, expected) => {
    const { result } = await renderLoadedStore();
    expect(await statusWhileWriting(result, { detailsDraft: "x" }, options)).toBe(expected);
    expect(result.current.saveStatus).toBe("saved");
    expect(result.current.settings?.detailsDraft).toBe("x");
  });

  it("a silent save neither shows saving nor clears a shown failure", async () => {
    const { result } = await renderLoadedStore();
    backend.failSave = true;
    await act(() => result.current.savePatch({ detailsDraft: "x" }));
    expect(result.current.saveStatus).toBe("error");

    backend.failSave = false;
    const shown = await statusWhileWriting(
      result,
      { selectedProjectKeyword: "B" },
      { silent: true },
    );
    expect(shown).toBe("error");
    expect(result.current.saveStatus).toBe("error");
    expect(result.current.settings?.selectedProjectKeyword).toBe("B");
  });

  it("a failed silent save shows nothing", async () => {
    const { result } = await renderLoadedStore();
    backend.failSave = true;
    expect(await statusWhileWriting(result, { detailsDraft: "x" }, { silent: true })).toBe("saved");
    expect(result.current.saveStatus).toBe("saved");
    expect(result.current.settings?.detailsDraft).toBe("D");
  });
});

describe("useSettings under a shared queue", () => {
  /** A store whose screen can be replaced by another, as a screen change does. */
  function renderSwitchingStores() {
    const stores: Record<string, ReturnType<typeof useSettings>> = {};
    function Screen({ name }: { name: string }) {
      stores[name] = useSettings();
      return null;
    }
    const rendered = render(
      <SettingsQueueProvider>
        <Screen key="leaving" name="leaving" />
      </SettingsQueueProvider>,
    );
    const enter = () =>
      rendered.rerender(
        <SettingsQueueProvider>
          <Screen key="entering" name="entering" />
        </SettingsQueueProvider>,
      );
    return { stores, enter };
  }

  it("a screen's first load waits for the save that the screen before it left running", async () => {
    const { stores, enter } = renderSwitchingStores();
    await waitFor(() => expect(stores.leaving?.status).toBe("ready"));
    backend.holdSaves = true;
    let leavingSave!: Promise<boolean>;
    act(() => {
      leavingSave = stores.leaving!.savePatch({ projectKeywords: ["A社"] });
    });
    await waitFor(() => expect(backend.heldSaves).toHaveLength(1));

    act(() => enter());
    // The entering screen has not read the file while the write is still under way.
    expect(loadSettings).toHaveBeenCalledTimes(2);
    expect(stores.entering?.status).toBe("loading");

    await act(async () => {
      backend.releaseSave();
      await leavingSave;
    });
    await waitFor(() => expect(stores.entering?.status).toBe("ready"));
    expect(stores.entering?.settings?.projectKeywords).toEqual(["A社"]);
  });

  it("a failed save does not hold back the next screen's load", async () => {
    const { stores, enter } = renderSwitchingStores();
    await waitFor(() => expect(stores.leaving?.status).toBe("ready"));
    backend.failSave = true;
    act(() => {
      void stores.leaving!.savePatch({ projectKeywords: ["lost"] });
    });
    act(() => enter());
    await waitFor(() => expect(stores.entering?.status).toBe("ready"));
    expect(stores.entering?.settings).toEqual(backend.stored);
  });
});

describe("useSettingsDraft", () => {
  const pickTemplate = (settings: { commonTemplate: string }) => settings.commonTemplate;

  it("is seeded once from the first copy and not from later replacements", async () => {
    const { result } = renderHook(() => {
      const store = useSettings();
      const [draft, setDraft] = useSettingsDraft(store.settings, pickTemplate);
      return { store, draft, setDraft };
    });
    expect(result.current.draft).toBeNull();
    await waitFor(() => expect(result.current.draft).toBe("T"));

    act(() => result.current.setDraft("edited"));
    await act(() => result.current.store.savePatch({ commonTemplate: "stored elsewhere" }));
    expect(result.current.store.settings?.commonTemplate).toBe("stored elsewhere");
    expect(result.current.draft).toBe("edited");
  });

  it("stays empty while no copy is loaded", async () => {
    backend.failLoad = true;
    const { result } = renderHook(() => {
      const store = useSettings();
      return { store, draft: useSettingsDraft(store.settings, pickTemplate)[0] };
    });
    await waitFor(() => expect(result.current.store.status).toBe("error"));
    expect(result.current.draft).toBeNull();
  });
});

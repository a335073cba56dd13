import { act } from "@testing-library/react";
import { vi } from "vitest";

/** Lets fake time pass inside React's act, so that timers and the promises they settle run. */
export async function advance(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

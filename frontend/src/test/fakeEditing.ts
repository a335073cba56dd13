import { vi } from "vitest";

/**
 * jsdom has no editing commands. This stand-in for `document.execCommand("insertText")` does
 * what a browser does: the text replaces the focused field's selection, the caret goes after
 * it and the field fires its input event.
 */
export function installFakeInsertText() {
  const execCommand = vi.fn((command: string, _showUi?: boolean, text?: string) => {
    const field = document.activeElement;
    if (command !== "insertText" || text === undefined) return false;
    if (!(field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement)) return false;
    field.setRangeText(text, field.selectionStart ?? 0, field.selectionEnd ?? 0, "end");
    field.dispatchEvent(new Event("input", { bubbles: true }));
    return true;
  });
  Object.defineProperty(document, "execCommand", { value: execCommand, configurable: true });
  return execCommand;
}

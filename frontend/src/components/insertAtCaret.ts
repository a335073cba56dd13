export type TextField = HTMLInputElement | HTMLTextAreaElement;

/**
 * Types `text` into the field at its caret, replacing the selection. The browser's own editing
 * command is used, so the field fires its input event as if typed and the insertion joins the
 * field's undo history. An unfocused field is focused with the caret at its end first.
 */
export function insertAtCaret(field: TextField, text: string): void {
  if (document.activeElement !== field) {
    field.focus();
    const end = field.value.length;
    field.setSelectionRange(end, end);
  }
  document.execCommand("insertText", false, text);
}

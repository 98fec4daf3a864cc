// The media step of a run: what a wired value becomes before it goes to the service.
export const REUPLOAD_NEEDED = "Media must be re-uploaded before it can be used";

/**
 * Web and data URLs pass as they are; a page-local "blob:" address means nothing to the
 * service and outlives no reload, so it is refused; anything else is a local file to upload.
 */
export async function prepareWiredMedia(value: string, upload: (value: string) => Promise<string>): Promise<string> {
  if (value.startsWith("http://") || value.startsWith("https://") || value.startsWith("data:")) return value;
  if (value.startsWith("blob:")) throw new Error(REUPLOAD_NEEDED);
  return upload(value);
}

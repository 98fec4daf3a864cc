// The parameter panel.
export {};

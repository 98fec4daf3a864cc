// Node building blocks, the node frame and one folder per node kind.
export {};

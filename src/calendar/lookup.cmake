# Look-up tables: queries (pxacore) and their pxa-cli commands.

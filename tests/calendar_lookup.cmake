# Tests of the look-up queries.

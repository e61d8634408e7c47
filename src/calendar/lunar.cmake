# Lunar calendar computation (pxacore) and its pxa-cli commands.

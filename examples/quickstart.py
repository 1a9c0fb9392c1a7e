"""A first look at zentrope."""
import zentrope

print("zentrope loaded:", zentrope.__doc__)

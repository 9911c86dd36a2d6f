// The book compression table: the 128 character groups that the dictionary codes
// 127 to 254 stand for, in code order. Books are encoded with exactly this table.
// Trained by authoring/train_dictionary.py on English prose from Debian packages
// (the sources are listed there); do not edit by hand: every book depends on it.
#include "book/dictionary.h"

namespace {
template <std::size_t N> constexpr DictionaryEntry entry(const char (&s)[N]) {
  static_assert(N >= 2 && N <= 6, "an entry holds 1 to 5 characters");
  DictionaryEntry e{static_cast<std::uint8_t>(N - 1), {}};
  for (std::size_t i = 0; i + 1 < N; ++i) e.chars[i] = static_cast<std::uint8_t>(s[i]);
  return e;
}
} // namespace

const DictionaryEntry Dictionary[DictionaryEntries] = {
    entry(" the "), // 127
    entry("e "),    // 128
    entry("t "),    // 129
    entry(", "),    // 130
    entry("s "),    // 131
    entry("in"),    // 132
    entry(". "),    // 133
    entry("er"),    // 134
    entry("y "),    // 135
    entry("ar"),    // 136
    entry("re"),    // 137
    entry("on"),    // 138
    entry("th"),    // 139
    entry("es"),    // 140
    entry("an"),    // 141
    entry("al"),    // 142
    entry("ed "),   // 143
    entry("or"),    // 144
    entry(" a "),   // 145
    entry("en"),    // 146
    entry("to "),   // 147
    entry("is "),   // 148
    entry("st"),    // 149
    entry("at"),    // 150
    entry("er "),   // 151
    entry("ing "),  // 152
    entry("ic"),    // 153
    entry("that "), // 154
    entry("the"),   // 155
    entry("it"),    // 156
    entry("pro"),   // 157
    entry("of "),   // 158
    entry("and "),  // 159
    entry("ou"),    // 160
    entry("d "),    // 161
    entry("is"),    // 162
    entry("with"),  // 163
    entry("o "),    // 164
    entry("ec"),    // 165
    entry("es "),   // 166
    entry("you "),  // 167
    entry("ac"),    // 168
    entry("us"),    // 169
    entry("ent"),   // 170
    entry("ri"),    // 171
    entry("ur"),    // 172
    entry("as"),    // 173
    entry("un"),    // 174
    entry("am"),    // 175
    entry("of"),    // 176
    entry("el"),    // 177
    entry("ow"),    // 178
    entry("an "),   // 179
    entry("li"),    // 180
    entry("le"),    // 181
    entry("ch"),    // 182
    entry("ly "),   // 183
    entry("ha"),    // 184
    entry("se"),    // 185
    entry("l "),    // 186
    entry("in "),   // 187
    entry("wh"),    // 188
    entry("ing"),   // 189
    entry("ed"),    // 190
    entry("ne"),    // 191
    entry("im"),    // 192
    entry("il"),    // 193
    entry("en "),   // 194
    entry("em"),    // 195
    entry("om"),    // 196
    entry("si"),    // 197
    entry("no"),    // 198
    entry("de"),    // 199
    entry("or "),   // 200
    entry("le "),   // 201
    entry("ter"),   // 202
    entry("op"),    // 203
    entry("tr"),    // 204
    entry("ma"),    // 205
    entry("to"),    // 206
    entry("be"),    // 207
    entry("com"),   // 208
    entry("ol"),    // 209
    entry("ir"),    // 210
    entry("tion"),  // 211
    entry("your "), // 212
    entry(": "),    // 213
    entry("ve "),   // 214
    entry("ab"),    // 215
    entry("gh"),    // 216
    entry("ag"),    // 217
    entry("ver"),   // 218
    entry("al "),   // 219
    entry("on "),   // 220
    entry("it "),   // 221
    entry("The "),  // 222
    entry("ex"),    // 223
    entry(" a"),    // 224
    entry("for"),   // 225
    entry("-- "),   // 226
    entry("bu"),    // 227
    entry("from"),  // 228
    entry("ad"),    // 229
    entry("are "),  // 230
    entry("lo"),    // 231
    entry("os"),    // 232
    entry("and"),   // 233
    entry("di"),    // 234
    entry("tion "), // 235
    entry("ta"),    // 236
    entry("con"),   // 237
    entry("wa"),    // 238
    entry("k "),    // 239
    entry("ul"),    // 240
    entry(". -- "), // 241
    entry("I "),    // 242
    entry("ch "),   // 243
    entry("for "),  // 244
    entry("gr"),    // 245
    entry("ti"),    // 246
    entry("be "),   // 247
    entry("Th"),    // 248
    entry("um"),    // 249
    entry("ould "), // 250
    entry("'s "),   // 251
    entry("f "),    // 252
    entry("will "), // 253
    entry("pl"),    // 254
};

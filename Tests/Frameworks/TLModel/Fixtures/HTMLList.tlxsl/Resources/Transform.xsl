<?xml version="1.0" encoding="UTF-8"?>
<!-- The outline's topics as nested HTML lists. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/outline">
    <html><body><ul><xsl:apply-templates select="root/item"/></ul></body></html>
  </xsl:template>
  <xsl:template match="item">
    <li>
      <xsl:value-of select="values/text[1]"/>
      <xsl:if test="children/item"><ul><xsl:apply-templates select="children/item"/></ul></xsl:if>
    </li>
  </xsl:template>
</xsl:stylesheet>
